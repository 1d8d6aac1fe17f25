// The declarative layout helper: what it makes, where the widgets end up, and who owns them.

#include "disposicao.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTest>

using namespace KitTela::Disposicao;

namespace {

QBoxLayout *caixa(QLayoutItem *item)
{
    return item ? qobject_cast<QBoxLayout *>(item->layout()) : nullptr;
}

} // namespace

class TestDisposicao : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Widgets made without a parent become the target's children in the order written, nested ones too;
    // widgets that already had the target as parent keep their place.
    void widgetsFicamComOAlvoNaOrdemEscrita()
    {
        QWidget alvo;
        auto *antes = new QLabel(QStringLiteral("já filho"), &alvo);
        auto *a = new QLabel(QStringLiteral("a"));
        auto *b = new QLineEdit;
        auto *c = new QPushButton(QStringLiteral("c"));
        Coluna{antes, a, Linha{b, c}}.aplicarEm(&alvo);

        const QList<QWidget *> filhos = alvo.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(filhos, (QList<QWidget *>{antes, a, b, c}));
        // Tab goes the same way.
        QCOMPARE(b->nextInFocusChain(), c);
    }

    // Deleting the target deletes every widget placed, the labels a form made included.
    void oAlvoLevaTudoConsigo()
    {
        auto *alvo = new QWidget;
        QPointer<QLineEdit> campo = new QLineEdit;
        QPointer<QPushButton> botao = new QPushButton;
        QPointer<QGroupBox> grupoBox = new QGroupBox;
        QPointer<QCheckBox> dentro = new QCheckBox;
        Coluna{Formulario{{QStringLiteral("Nome:"), campo.data()}},
               Linha{botao.data()},
               grupo(grupoBox, Coluna{dentro.data()})}
            .aplicarEm(alvo);
        auto *form = qobject_cast<QFormLayout *>(alvo->layout()->itemAt(0)->layout());
        QVERIFY(form);
        QPointer<QLabel> rotulo = qobject_cast<QLabel *>(form->labelForField(campo));
        QVERIFY(rotulo);
        QCOMPARE(dentro->parentWidget(), grupoBox.data());
        delete alvo;
        QVERIFY(!campo && !botao && !grupoBox && !dentro && !rotulo);
    }

    void fatoresEspacosEAlinhamentos()
    {
        QWidget alvo;
        auto *a = new QLabel;
        auto *b = new QLabel;
        auto *c = new QPushButton;
        Coluna{a, Item(b, 2), espaco(12), esticar(), esticar(3), Item(c, 0, Qt::AlignRight)}.aplicarEm(&alvo);

        auto *coluna = qobject_cast<QVBoxLayout *>(alvo.layout());
        QVERIFY(coluna);
        QCOMPARE(coluna->count(), 6);
        QCOMPARE(coluna->stretch(0), 0);
        QCOMPARE(coluna->stretch(1), 2);
        QVERIFY(coluna->itemAt(2)->spacerItem());
        QCOMPARE(coluna->itemAt(2)->sizeHint().height(), 12);
        QCOMPARE(coluna->itemAt(2)->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        // addStretch's own factor: 0 unless said.
        QCOMPARE(coluna->stretch(3), 0);
        QVERIFY(coluna->itemAt(3)->spacerItem());
        QCOMPARE(coluna->stretch(4), 3);
        QCOMPARE(coluna->itemAt(5)->widget(), c);
        QCOMPARE(coluna->itemAt(5)->alignment(), Qt::AlignRight);
    }

    // Margins and spacing are the style's unless set; a nested layout gets its own.
    void margensEEspacamento()
    {
        QWidget comum;
        QWidget ajustado;
        Coluna{new QLabel, Linha{new QLabel}}.aplicarEm(&comum);
        Coluna{new QLabel, Linha{new QLabel}.margens(20, 0, 0, 0).espacamento(3)}
            .margens(28, 22, 28, 22)
            .espacamento(10)
            .aplicarEm(&ajustado);

        QWidget referencia;
        auto *padrao = new QVBoxLayout(&referencia);
        QCOMPARE(comum.layout()->contentsMargins(), padrao->contentsMargins());
        QCOMPARE(comum.layout()->spacing(), padrao->spacing());
        QCOMPARE(caixa(comum.layout()->itemAt(1))->contentsMargins(), QMargins(0, 0, 0, 0));

        QCOMPARE(ajustado.layout()->contentsMargins(), QMargins(28, 22, 28, 22));
        QCOMPARE(ajustado.layout()->spacing(), 10);
        QBoxLayout *linha = caixa(ajustado.layout()->itemAt(1));
        QVERIFY(qobject_cast<QHBoxLayout *>(linha));
        QCOMPARE(linha->contentsMargins(), QMargins(20, 0, 0, 0));
        QCOMPARE(linha->spacing(), 3);
    }

    // A text makes a label with the field as buddy; no text, no label; a lone widget spans both columns.
    void formularioComRotulosEBuddies()
    {
        QWidget alvo;
        auto *nome = new QLineEdit;
        auto *retorno = new QLabel;
        auto *marcar = new QCheckBox;
        Formulario{{QStringLiteral("&Nome:"), nome}, {QString(), retorno}, Par(marcar)}
            .rotulosAlinhados(Qt::AlignRight | Qt::AlignVCenter)
            .camposNoTamanho()
            .aplicarEm(&alvo);

        auto *form = qobject_cast<QFormLayout *>(alvo.layout());
        QVERIFY(form);
        QCOMPARE(form->rowCount(), 3);
        auto *rotulo = qobject_cast<QLabel *>(form->labelForField(nome));
        QVERIFY(rotulo);
        QCOMPARE(rotulo->text(), QStringLiteral("&Nome:"));
        QCOMPARE(rotulo->buddy(), nome);
        QCOMPARE(rotulo->parentWidget(), &alvo);
        QVERIFY(!form->labelForField(retorno));
        QCOMPARE(form->itemAt(1, QFormLayout::FieldRole)->widget(), retorno);
        QCOMPARE(form->itemAt(2, QFormLayout::SpanningRole)->widget(), marcar);
        QCOMPARE(form->labelAlignment(), Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(form->fieldGrowthPolicy(), QFormLayout::FieldsStayAtSizeHint);
    }

    // What a screen does not have in some mode is null and simply left out.
    void nuloFicaDeFora()
    {
        QWidget alvo;
        QLineEdit *ausente = nullptr;
        QLabel *semRotulo = nullptr;
        auto *senha = new QLineEdit;
        auto *botao = new QPushButton;
        Coluna{semRotulo, Formulario{{QStringLiteral("Atual:"), ausente}, {QStringLiteral("Senha:"), senha}}, botao}
            .aplicarEm(&alvo);

        QCOMPARE(alvo.layout()->count(), 2);
        auto *form = qobject_cast<QFormLayout *>(alvo.layout()->itemAt(0)->layout());
        QVERIFY(form);
        QCOMPARE(form->rowCount(), 1);
        QCOMPARE(alvo.findChildren<QLabel *>().size(), 1);
        QCOMPARE(alvo.layout()->itemAt(1)->widget(), botao);
    }

    // The layouts a screen adds to later, and a spacer it resizes, are the ones placed.
    void guardaOLayoutEOEspacador()
    {
        QWidget alvo;
        QVBoxLayout *coluna = nullptr;
        QHBoxLayout *linha = nullptr;
        auto *espacador = new QSpacerItem(40, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        Coluna{new QLabel, Linha{espacador, new QLabel}.guardarEm(&linha)}.guardarEm(&coluna).aplicarEm(&alvo);

        QCOMPARE(coluna, alvo.layout());
        QCOMPARE(caixa(coluna->itemAt(1)), linha);
        QCOMPARE(linha->itemAt(0)->spacerItem(), espacador);
    }

    // The same node applied to two targets makes two sets of layouts.
    void umNoServeDuasVezes()
    {
        QWidget primeiro;
        QWidget segundo;
        const No no = Coluna{esticar(), Linha{esticar()}};
        no.aplicarEm(&primeiro);
        no.aplicarEm(&segundo);
        QVERIFY(primeiro.layout() && segundo.layout());
        QVERIFY(primeiro.layout() != segundo.layout());
        QCOMPARE(segundo.layout()->count(), 2);
    }

    // Laid out for real: a stretch pushes the next widget to the far edge, a factor shares the room.
    void geometria()
    {
        QWidget alvo;
        auto *esquerda = new QPushButton(QStringLiteral("a"));
        auto *direita = new QPushButton(QStringLiteral("b"));
        auto *largo = new QLabel;
        auto *estreito = new QLabel;
        Coluna{Linha{esquerda, esticar(), direita}, Linha{Item(largo, 3), Item(estreito, 1)}}
            .margens(0)
            .aplicarEm(&alvo);
        alvo.resize(400, 200);
        alvo.layout()->activate();
        QCOMPARE(esquerda->geometry().left(), 0);
        QCOMPARE(direita->geometry().right(), 399);
        QVERIFY(largo->width() > 2 * estreito->width());
    }
};

QTEST_MAIN(TestDisposicao)
#include "test_disposicao.moc"
