// The screen kit's widgets: the button and field width rules, the password field, the labels, the
// link buttons and the screens' title.

#include "kit_tela.h"
#include "largura_botao.h"
#include "largura_campo.h"
#include "titulo_tela.h"
#include "urls_abertas.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTest>

using namespace KitTela;

namespace {

// Works out the button width rule on its own, from the button's current font and text, so the
// expectations follow whatever font the test machine uses instead of trusting LarguraBotao.
int larguraPelaRegra(const QPushButton *b)
{
    // Text advance plus 36 pixels, never below 120: a text 84 wide gives exactly 120, and 85 gives
    // 121.
    return qMax(120, b->fontMetrics().horizontalAdvance(b->text()) + 36);
}

} // namespace

class TestKitTela : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin the edges of the rule: zero and 84 stay at the floor of 120, 85 is the first to
    // grow past it, and 300 gives 300 + 36 = 336.
    void regraDaLarguraDoBotao_data()
    {
        QTest::addColumn<int>("texto");
        QTest::addColumn<int>("largura");
        QTest::newRow("sem texto") << 0 << 120;
        QTest::newRow("no limite") << 84 << 120;
        QTest::newRow("um a mais") << 85 << 121;
        QTest::newRow("longo") << 300 << 336;
    }

    void regraDaLarguraDoBotao()
    {
        QFETCH(int, texto);
        QFETCH(int, largura);
        // Checks the pure function on a text width alone, with no widget or font involved.
        QCOMPARE(LarguraBotao::largura(texto), largura);
    }

    // The options travel as an int so they fit a data column; a minima of -1 marks a row where the
    // width is fixed and is checked against the rule instead.
    void opcoesDoBotao_data()
    {
        QTest::addColumn<int>("opcoes");
        QTest::addColumn<bool>("fixo");
        QTest::addColumn<int>("minima");
        QTest::addColumn<bool>("autoPadrao");
        QTest::addColumn<bool>("padrao");
        // With no options the button keeps Qt's defaults: no minimum, an unbounded maximum, and
        // autoDefault on because its parent is a dialog.
        QTest::newRow("nenhuma") << 0 << false << 0 << true << false;
        QTest::newRow("pelo texto") << int(LarguraPeloTexto) << true << -1 << true << false;
        QTest::newRow("mínima") << int(LarguraMinima) << false << 120 << true << false;
        QTest::newRow("padrão") << int(Padrao) << false << 0 << true << true;
        // ForaDoEnter only turns autoDefault off; the 120 minimum from LarguraMinima, passed with
        // it, stays.
        QTest::newRow("fora do Enter") << int(ForaDoEnter | LarguraMinima) << false << 120 << false << false;
    }

    // In a dialog, as the library's and the program's dialogs make them.
    void opcoesDoBotao()
    {
        QFETCH(int, opcoes);
        QFETCH(bool, fixo);
        QFETCH(int, minima);
        QFETCH(bool, autoPadrao);
        QFETCH(bool, padrao);
        // The parent has to be a QDialog, since QPushButton turns autoDefault on by default only
        // inside a dialog, which the autoPadrao column relies on.
        QDialog dialogo;
        QPushButton *b = botao(QStringLiteral("Enviar o código"), QStringLiteral("enviar"), &dialogo,
                               OpcoesDeBotao(opcoes), QStringLiteral("Manda um código"));
        QCOMPARE(b->parentWidget(), &dialogo);
        QCOMPARE(b->objectName(), QStringLiteral("enviar"));
        QCOMPARE(b->toolTip(), QStringLiteral("Manda um código"));
        // A fixed width sets minimum and maximum to the same rule value; otherwise the maximum
        // must stay at the unbounded QWIDGETSIZE_MAX.
        if (fixo) {
            QCOMPARE(b->minimumWidth(), larguraPelaRegra(b));
            QCOMPARE(b->maximumWidth(), larguraPelaRegra(b));
        } else {
            QCOMPARE(b->minimumWidth(), minima);
            QCOMPARE(b->maximumWidth(), QWIDGETSIZE_MAX);
        }
        QCOMPARE(b->autoDefault(), autoPadrao);
        QCOMPARE(b->isDefault(), padrao);
    }

    // A larger letter size would cut a text sized for the old font.
    void larguraPeloTextoSegueAFonte()
    {
        QWidget tela;
        QPushButton *b = botao(QStringLiteral("Ver o resultado..."), QStringLiteral("abrir"), &tela, LarguraPeloTexto);
        // Width taken before the font change; the new minimum must exceed it, proving the width
        // was worked out again rather than kept.
        const int antes = b->width();
        QFont maior = b->font();
        maior.setPointSizeF(maior.pointSizeF() + 6);
        b->setFont(maior);
        QVERIFY(b->minimumWidth() > antes);
        QCOMPARE(b->minimumWidth(), larguraPelaRegra(b));
        QCOMPARE(b->maximumWidth(), larguraPelaRegra(b));
    }

    // The echo mode also tells input methods to keep and predict nothing.
    void campoDeSenhaEsconde()
    {
        QWidget tela;
        // 320 is the maximum width asked for; the second call below leaves it out and must keep
        // the maximum unbounded.
        QLineEdit *c = campoDeSenha(QStringLiteral("senha"), &tela, 320);
        QCOMPARE(c->parentWidget(), &tela);
        QCOMPARE(c->objectName(), QStringLiteral("senha"));
        QCOMPARE(c->echoMode(), QLineEdit::Password);
        const Qt::InputMethodHints dicas = c->inputMethodHints();
        QVERIFY(dicas.testFlag(Qt::ImhHiddenText));
        QVERIFY(dicas.testFlag(Qt::ImhSensitiveData));
        QVERIFY(dicas.testFlag(Qt::ImhNoPredictiveText));
        QVERIFY(dicas.testFlag(Qt::ImhNoAutoUppercase));
        QCOMPARE(c->maximumWidth(), 320);
        QCOMPARE(campoDeSenha(QStringLiteral("outra"), &tela)->maximumWidth(), QWIDGETSIZE_MAX);
    }

    // What is not asked for keeps QLineEdit's own values.
    void campoSoMudaOQueSePede()
    {
        QWidget tela;
        // A default QLineEdit serves as the reference, so these checks hold whatever Qt's own
        // defaults are.
        const QLineEdit padrao;
        QLineEdit *simples = campo(QStringLiteral("busca"), &tela);
        QCOMPARE(simples->maximumWidth(), padrao.maximumWidth());
        QCOMPARE(simples->maxLength(), padrao.maxLength());
        QVERIFY(simples->placeholderText().isEmpty());
        QCOMPARE(simples->echoMode(), QLineEdit::Normal);

        // Width, placeholder and maximum length given at once; each must land on its own property.
        QLineEdit *completo = campo(QStringLiteral("cidade"), &tela, 300, QStringLiteral("ex.: Brusque"), 60);
        QCOMPARE(completo->maximumWidth(), 300);
        QCOMPARE(completo->maxLength(), 60);
        QCOMPARE(completo->placeholderText(), QStringLiteral("ex.: Brusque"));
    }

    void aceitarSoOQueCasa()
    {
        QWidget tela;
        QLineEdit *c = campo(QStringLiteral("produto"), &tela);
        // The pattern allows at most six digits; the validator is parented to the field, so it is
        // deleted with it.
        aceitarSo(c, QStringLiteral("[0-9]{0,6}"));
        QCOMPARE(c->validator()->parent(), c);
        // Each typed key passes through the validator: the letters are refused, and so is every
        // digit after the sixth, so "32a5x67890" leaves "325678".
        QTest::keyClicks(c, QStringLiteral("32a5x67890"));
        QCOMPARE(c->text(), QStringLiteral("325678"));
    }

    void rotulos_data()
    {
        QTest::addColumn<int>("formato");
        QTest::addColumn<bool>("quebrar");
        // Format and wrapping vary independently; the AutoText row checks that a format other than
        // the default two is passed through unchanged.
        QTest::newRow("rico, quebrando") << int(Qt::RichText) << true;
        QTest::newRow("texto puro, numa linha") << int(Qt::PlainText) << false;
        QTest::newRow("automático") << int(Qt::AutoText) << true;
    }

    void rotulos()
    {
        QFETCH(int, formato);
        QFETCH(bool, quebrar);
        QWidget tela;
        QLabel *r = rotulo(QStringLiteral("<b>Aviso</b>"), &tela, QStringLiteral("aviso"), Qt::TextFormat(formato),
                           quebrar);
        QCOMPARE(r->parentWidget(), &tela);
        QCOMPARE(r->objectName(), QStringLiteral("aviso"));
        QCOMPARE(r->text(), QStringLiteral("<b>Aviso</b>"));
        QCOMPARE(int(r->textFormat()), formato);
        QCOMPARE(r->wordWrap(), quebrar);
        // The usual one: rich text that wraps, without a name.
        QLabel *usual = rotulo(QString(), &tela);
        QCOMPARE(usual->textFormat(), Qt::RichText);
        QVERIFY(usual->wordWrap());
        QVERIFY(usual->objectName().isEmpty());
    }

    // The address as tool tip, sized by the rule, never pressed by Enter; a click opens the address.
    void linkAbreOEndereco()
    {
        // Collects the addresses opened for the https scheme while it lives, so the click below
        // can be checked through urls().
        Testes::UrlsAbertas abertas(QStringLiteral("https"));
        QWidget tela;
        QPushButton *b = link(QStringLiteral("Termos de uso"), QStringLiteral("termos"),
                              QStringLiteral("https://exemplo.invalid/termos"), &tela);
        QCOMPARE(b->toolTip(), QStringLiteral("https://exemplo.invalid/termos"));
        QCOMPARE(b->minimumWidth(), larguraPelaRegra(b));
        QVERIFY(!b->autoDefault());
        // Nothing may be opened before the click, so anything recorded afterwards comes from the
        // click alone.
        QVERIFY(abertas.urls().isEmpty());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(abertas.urls(), QList<QUrl>{QUrl(QStringLiteral("https://exemplo.invalid/termos"))});
    }

    void tituloDaTela()
    {
        QWidget tela;
        QLabel *t = TituloTela::criar(QStringLiteral("Histórico"), &tela);
        QCOMPARE(t->parentWidget(), &tela);
        QCOMPARE(t->objectName(), QStringLiteral("tituloTela"));
        QCOMPARE(t->text(), QStringLiteral("Histórico"));
        QCOMPARE(t->textFormat(), Qt::PlainText);
        QCOMPARE(t->alignment(), Qt::AlignCenter);
        // The style sheet is compared whole, so any change to the title's look must change this
        // string too.
        QCOMPARE(t->styleSheet(), QStringLiteral("font-size: 18px; font-weight: bold; color: palette(window-text); "
                                                 "margin-bottom: 14px;"));
    }

    // The placeholder shows whole: the usual maximum when enough, wider when the font needs it.
    void larguraDoCampoPelaDica()
    {
        QWidget tela;
        // A width of 0 is passed to campo, so the maximum checked below comes from
        // LarguraCampo::aplicar.
        QLineEdit *curto = campo(QStringLiteral("curto"), &tela, 0, QStringLiteral("nome"));
        // The short placeholder fits in 260, so the usual maximum of 260 is kept.
        LarguraCampo::aplicar(curto, 260);
        QCOMPARE(curto->maximumWidth(), 260);
        QLineEdit *longo = campo(QStringLiteral("longo"), &tela, 0,
                                 QStringLiteral("digite só os números: os pontos entram sozinhos, e mais um pouco"));
        LarguraCampo::aplicar(longo, 100);
        // The long placeholder needs more than the 100 offered, so the maximum becomes the
        // placeholder's own width.
        QVERIFY(LarguraCampo::larguraDaDica(longo) > 100);
        QCOMPARE(longo->maximumWidth(), LarguraCampo::larguraDaDica(longo));
    }
};

QTEST_MAIN(TestKitTela)
#include "test_kit_tela.moc"
