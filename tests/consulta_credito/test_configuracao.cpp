// The bureau settings panel and its product picker, as real widgets against a fake bureau.
#include "bureau_falso.h"
#include "dialogo_modal.h"
#include "respostas_spc.h"
#include "spc_configuracao.h"
#include "spc_origens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace Testes;
namespace Rs = Testes::RespostasSpc;
using ConsultaCredito::Config;
using ConsultaCreditoTelas::Armazem;
using ConsultaCreditoTelas::Configuracao;

namespace {

// Intro text handed to every panel built here; estadoInicial expects the "introducao" label to
// show it unchanged, markup included, as rich text.
const QString kIntro = QStringLiteral("O login é o da <b>CDL da sua cidade</b>.");
// Expected text of combo item 0, whose data key is "producao"; the tests rely on production being
// the first entry.
const QString kProducao = QStringLiteral("Produção (consultas de verdade, cobradas pela CDL)");
// Expected text of combo item 1, whose data key is "treinamento"; Key_Up and Key_Down in the tests
// move between these two indices.
const QString kTreinamento = QStringLiteral("Treinamento (teste: dados de mentira, sem custo)");

// Builds a Config with only the four fields the tests track; any other member keeps its default
// value.
Config configDe(const QString &operador, const QString &pf, const QString &pj, const QString &ambiente)
{
    Config c;
    c.operador = operador;
    c.produtoPf = pf;
    c.produtoPj = pj;
    c.ambiente = ambiente;
    return c;
}

QString texto(const Config &c)
{
    // Joins in the same order and with the same separator as Painel::naTela, so a stored config
    // and the screen compare as plain strings, e.g. "OPER01|227|243|treinamento".
    return QStringList{c.operador, c.produtoPf, c.produtoPj, c.ambiente}.join(QLatin1Char('|'));
}

// The host's store in memory: what it holds, what it was asked to store, how it answers.
struct Loja {
    // Default stored config; estadoInicial expects the panel to open showing exactly these values.
    Config guardado = configDe(QStringLiteral("OPER01"), QStringLiteral("227"), QStringLiteral("243"),
                               QStringLiteral("treinamento"));
    // Filled even when the save is refused, so a test can tell "not attempted" from "attempted and
    // failed".
    QStringList pedidos;        // every config handed to salvar, as text
    // When true, salvar records the request, writes erro and returns false, leaving guardado
    // unchanged.
    bool recusar = false;
    QString erro;
    // Answer given by podeAlterar; perguntasPode counts how many times the panel asked, which
    // semPermissao compares before and after the picker opens.
    bool pode = true;
    int perguntasPode = 0;

    // The callbacks capture this, so the Loja must outlive every panel built from the Armazem;
    // each test declares the Loja before the Painel. A false flag leaves that callback unset, to
    // check how the panel behaves with no reader, saver or permission check.
    Armazem armazem(bool comLer = true, bool comSalvar = true, bool comPode = true)
    {
        Armazem a;
        if (comLer)
            a.ler = [this] { return guardado; };
        if (comSalvar)
            a.salvar = [this](const Config &c, QString *e) {
                // Recorded before the refusal check, which is why falhaAoGravar expects one entry
                // even when the store says no.
                pedidos << texto(c);
                if (recusar) {
                    // The error pointer may be null, so it is only written when given.
                    if (e)
                        *e = erro;
                    return false;
                }
                // Only a successful save changes guardado, so ler afterwards returns the new
                // config.
                guardado = c;
                return true;
            };
        if (comPode)
            a.podeAlterar = [this] {
                ++perguntasPode;
                return pode;
            };
        return a;
    }
};

// The panel's widgets, found by object name.
struct Painel {
    // Owns the panel; w is a plain alias so tests can write p.w, and destroying the Painel
    // destroys the panel.
    std::unique_ptr<Configuracao> dono;
    Configuracao *w = nullptr;
    QLineEdit *operador = nullptr, *produtoPf = nullptr, *produtoPj = nullptr;
    QComboBox *ambiente = nullptr;
    QPushButton *alterar = nullptr, *cancelar = nullptr, *salvar = nullptr, *verProdutos = nullptr;

    // Shown right away because travado and destravado test isVisible, which stays false for every
    // child of a hidden window.
    explicit Painel(const Armazem &armazem)
        : dono(std::make_unique<Configuracao>(armazem, kIntro))
    {
        w = dono.get();
        achar();
        w->show();
    }

    // Looks each widget up by object name; a missing or renamed one leaves its pointer null, which
    // completo reports.
    void achar()
    {
        operador = w->findChild<QLineEdit *>(QStringLiteral("operador"));
        produtoPf = w->findChild<QLineEdit *>(QStringLiteral("produtoPf"));
        produtoPj = w->findChild<QLineEdit *>(QStringLiteral("produtoPj"));
        ambiente = w->findChild<QComboBox *>(QStringLiteral("ambiente"));
        alterar = w->findChild<QPushButton *>(QStringLiteral("alterar"));
        cancelar = w->findChild<QPushButton *>(QStringLiteral("cancelar"));
        salvar = w->findChild<QPushButton *>(QStringLiteral("salvar"));
        verProdutos = w->findChild<QPushButton *>(QStringLiteral("verProdutos"));
    }

    // Must hold before travado, destravado or naTela are used, since those dereference every
    // pointer without checking.
    bool completo() const
    {
        return operador && produtoPf && produtoPj && ambiente && alterar && cancelar && salvar && verProdutos;
    }

    // Looks up by name on each call so data rows can name a field as a string; returns null for
    // "ambiente", which is a combo box.
    QLineEdit *campo(const QString &nome) const { return w->findChild<QLineEdit *>(nome); }

    // Locked state: line edits read-only and disabled, combo disabled, Alterar shown, Cancelar
    // hidden. Salvar is visible in both states, so its enabled state is checked separately.
    bool travado() const
    {
        return operador->isReadOnly() && produtoPf->isReadOnly() && produtoPj->isReadOnly() && !operador->isEnabled()
            && !produtoPf->isEnabled() && !produtoPj->isEnabled() && !ambiente->isEnabled() && alterar->isVisible()
            && !cancelar->isVisible() && salvar->isVisible();
    }

    // Mirror of travado for the unlocked state. The two are not complements: a panel in some mixed
    // state fails both, which catches half-applied locking.
    bool destravado() const
    {
        return !operador->isReadOnly() && !produtoPf->isReadOnly() && !produtoPj->isReadOnly() && operador->isEnabled()
            && produtoPf->isEnabled() && produtoPj->isEnabled() && ambiente->isEnabled() && !alterar->isVisible()
            && cancelar->isVisible() && salvar->isVisible();
    }

    // Reads the combo's item data rather than its visible text, so the result matches
    // Config::ambiente keys such as "producao".
    QString naTela() const
    {
        return QStringList{operador->text(), produtoPf->text(), produtoPj->text(), ambiente->currentData().toString()}
            .join(QLatin1Char('|'));
    }

    // A real mouse press and release; a disabled button ignores it, which semPermissao relies on
    // when clicking Alterar and the picker buttons.
    static void clicar(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton); }
};

// Key by key with the text attached, so accented letters and punctuation arrive as a keyboard sends them.
void digitar(QWidget *alvo, const QString &texto)
{
    // One event per character lets the field's validator judge each one as it arrives, so a
    // rejected character is dropped while the rest stay, e.g. "32a5" becomes "325".
    for (const QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, alvo, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void apagarTudo(QLineEdit *campo)
{
    // Select-all plus Backspace clears the field through the same keyboard path a user takes,
    // unlike setText.
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Backspace);
}

// What the password prompt looked like.
struct Pergunta {
    // veio stays false if the next modal was not the password prompt, so the test's QVERIFY fails
    // instead of hanging.
    bool veio = false;
    QString titulo, rotulo;
    // True when the prompt's echo mode is Password, i.e. the typed password is masked.
    bool oculta = false;
};

// Answers the next password prompt: types `senha` and presses OK, or presses Cancel.
void responderSenha(Pergunta *p, const QString &senha, bool aceitar = true)
{
    // Must be armed before the click that opens the prompt, because the prompt runs modally and
    // the click does not return until it closes.
    aoAbrirModal([p, senha, aceitar](QWidget *w) {
        auto *d = qobject_cast<QInputDialog *>(w);
        if (!d) {
            // Any other modal is closed so the event loop continues; the test then fails on
            // pergunta.veio.
            qWarning("expected the password prompt, got %s", w->metaObject()->className());
            w->close();
            return;
        }
        p->veio = true;
        p->titulo = d->windowTitle();
        p->rotulo = d->labelText();
        p->oculta = d->textEchoMode() == QLineEdit::Password;
        // An empty senha types nothing, which senhaNaoDada uses to accept the prompt with an empty
        // password.
        if (auto *campo = d->findChild<QLineEdit *>())
            digitar(campo, senha);
        auto *botoes = d->findChild<QDialogButtonBox *>();
        // Prefers clicking the real OK or Cancel button; if no button box is found it falls back
        // to accept or reject.
        QAbstractButton *b = botoes ? botoes->button(aceitar ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel) : nullptr;
        if (b)
            b->click();
        else
            aceitar ? d->accept() : d->reject();
    });
}

// What a message box said.
struct Caixa {
    bool veio = false;
    QString titulo, texto;
    // Stays NoIcon when the modal was not a QMessageBox, so an icon comparison then fails.
    QMessageBox::Icon icone = QMessageBox::NoIcon;
};

// Records and closes whatever modal opens next, so it must be armed before the action that shows
// the box.
void responderCaixa(Caixa *c)
{
    aoAbrirModal([c](QWidget *w) {
        c->veio = true;
        c->titulo = w->windowTitle();
        c->texto = textoDaCaixa(w);
        if (auto *mb = qobject_cast<QMessageBox *>(w))
            c->icone = mb->icon();
        w->close();
    });
}

QByteArray basic(const QByteArray &operador, const QByteArray &senha)
{
    // Value of an HTTP Basic Authorization header: "Basic " followed by base64 of
    // "operador:senha"; both parts go in byte for byte, with no trimming.
    return "Basic " + (operador + ':' + senha).toBase64();
}

// Selects a row of the picker's table with the mouse.
void clicarLinha(QTableWidget *tabela, int linha)
{
    // Clicks the centre of the row's second cell; with row selection the whole row becomes
    // selected, as a user would do.
    const QRect r = tabela->visualRect(tabela->model()->index(linha, 1));
    QTest::mouseClick(tabela->viewport(), Qt::LeftButton, {}, r.center());
}

// Any message box or dialog still on screen.
int dialogosVisiveis()
{
    int n = 0;
    // QMessageBox and QInputDialog both derive from QDialog, so boxes and prompts are counted too.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qobject_cast<QDialog *>(w))
            ++n;
    }
    return n;
}

} // namespace

// Runs the panel as real widgets against two fake bureaus, one per environment; init re-aims the
// client at them before every test row and cleanup closes leftover dialogs after it.
class TestConfiguracao : public QObject
{
    Q_OBJECT

    BureauFalso producao_;
    // Receives requests meant for the training environment; producao_ receives those for
    // production.
    BureauFalso treinamento_;
    // Origin of a stopped fake, used to make a request fail to connect.
    QUrl semNinguem_;

    BureauFalso &bureauDe(const QString &ambiente)
    {
        // Any key other than "producao" maps to the training fake, matching the two keys the data
        // rows use.
        return ambiente == QLatin1String("producao") ? producao_ : treinamento_;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Both fakes stay running for the whole test case; each test only clears their answers and
        // logs.
        QVERIFY(producao_.iniciar());
        QVERIFY(treinamento_.iniciar());
        // A port that was free a moment ago: nothing answers there.
        BureauFalso parado;
        QVERIFY(parado.iniciar());
        semNinguem_ = parado.origem();
        parado.parar();
    }

    void init()
    {
        // Done before every row because falhaNaListagem may point both environments at semNinguem_
        // for one row.
        QVERIFY(ConsultaCredito::usarOrigensDeTeste(producao_.origem(), treinamento_.origem()));
        for (BureauFalso *b : {&producao_, &treinamento_}) {
            // Drops canned answers and the request log of the previous row, then installs the
            // default answer for every path, so quantidade counts only this row's requests.
            b->esquecerRespostas();
            b->limparPedidos();
            b->tratarTodos(&Rs::respostaDeTreinamento);
        }
    }

    void cleanup()
    {
        // A failed step must not leave a modal dialog behind for the next test.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && qobject_cast<QDialog *>(w))
                w->close();
        }
    }

    // Puts the real origins back once, after the last test.
    void cleanupTestCase() { ConsultaCredito::usarOrigensReais(); }

    void estadoInicial()
    {
        // Built from the default store, so the screen must show OPER01, 227, 243 and training.
        Loja loja;
        Painel p(loja.armazem());
        QVERIFY(p.completo());
        QCOMPARE(p.naTela(), QStringLiteral("OPER01|227|243|treinamento"));
        QVERIFY(p.travado());
        // Locked state: only Alterar can be used, and building the panel must not have saved
        // anything.
        QVERIFY(p.alterar->isEnabled());
        QVERIFY(!p.salvar->isEnabled());
        QVERIFY(!p.verProdutos->isEnabled());
        QCOMPARE(p.verProdutos->text(), QStringLiteral("Ver os produtos liberados..."));
        QCOMPARE(loja.pedidos, QStringList());

        auto *intro = p.w->findChild<QLabel *>(QStringLiteral("introducao"));
        QVERIFY(intro);
        QCOMPARE(intro->text(), kIntro);
        QVERIFY(intro->wordWrap());
        QCOMPARE(intro->textFormat(), Qt::RichText);
        auto *aviso = p.w->findChild<QLabel *>(QStringLiteral("avisoSenha"));
        QVERIFY(aviso);
        QCOMPARE(aviso->text(), QStringLiteral("🔒 A senha de WebService é pedida a cada consulta e <b>nunca fica "
                                               "gravada</b>. O resultado não vai ao servidor da Brivel."));
        // Exact stylesheet and fixed vertical size policy of the password notice are part of the
        // expected look.
        QCOMPARE(aviso->styleSheet(), QStringLiteral("border: 1px solid #2f9e44; border-radius: 4px; padding: 6px;"));
        QVERIFY(aviso->wordWrap());
        QCOMPARE(aviso->textFormat(), Qt::RichText);
        QCOMPARE(aviso->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

        // One entry per form row: label text, tooltip, validator pattern, placeholder and maximum
        // width.
        struct Campo {
            QWidget *w;
            QString rotulo, dica, padrao, exemplo;
            int largura;
        };
        // The combo has no validator or placeholder, so its pattern and example stay empty and are
        // not checked; QWIDGETSIZE_MAX means no width limit.
        const QList<Campo> campos{
            {p.operador, "Código do operador:", "O código do operador que a CDL liberou (só números, em geral)",
             "[0-9A-Za-z]{0,30}", "", 200},
            {p.produtoPf, "Produto para CPF:",
             "O código do produto do SPC para consultar CPF, o que a CDL liberou (no treinamento, 325 funciona)",
             "[0-9]{0,6}", "ex.: 325", 100},
            {p.produtoPj, "Produto para CNPJ:",
             "O código do produto do SPC para consultar CNPJ (pode ser o mesmo do CPF)", "[0-9]{0,6}", "ex.: 325", 100},
            {p.ambiente, "Ambiente:",
             "Treinamento: o ambiente de teste do SPC (o operador de teste é outro, pedido à CDL)", "", "", QWIDGETSIZE_MAX},
        };
        auto *form = p.w->findChild<QFormLayout *>();
        QVERIFY(form);
        for (const Campo &c : campos) {
            // Labels are found through the form layout, which proves each label is paired with its
            // own field.
            auto *rotulo = qobject_cast<QLabel *>(form->labelForField(c.w));
            QVERIFY2(rotulo, qPrintable(c.rotulo));
            QCOMPARE(rotulo->text(), c.rotulo);
            QCOMPARE(c.w->toolTip(), c.dica);
            QCOMPARE(c.w->maximumWidth(), c.largura);
            // Placeholder and validator only exist on line edits.
            if (auto *linha = qobject_cast<QLineEdit *>(c.w)) {
                QCOMPARE(linha->placeholderText(), c.exemplo);
                auto *v = qobject_cast<const QRegularExpressionValidator *>(linha->validator());
                QVERIFY2(v, qPrintable(c.rotulo));
                QCOMPARE(v->regularExpression().pattern(), c.padrao);
            }
        }
        // Order matters: the other tests move between production and training with Key_Up and
        // Key_Down.
        QCOMPARE(p.ambiente->count(), 2);
        QCOMPARE(p.ambiente->itemText(0), kProducao);
        QCOMPARE(p.ambiente->itemData(0).toString(), QStringLiteral("producao"));
        QCOMPARE(p.ambiente->itemText(1), kTreinamento);
        QCOMPARE(p.ambiente->itemData(1).toString(), QStringLiteral("treinamento"));

        QCOMPARE(p.verProdutos->toolTip(),
                 QStringLiteral("Pergunta ao SPC quais produtos este operador pode usar (não é cobrado; o SPC só "
                                "responde no ambiente de produção) e deixa escolher o de CPF e o de CNPJ"));
        auto *dica = p.w->findChild<QLabel *>(QStringLiteral("dicaProdutos"));
        QVERIFY(dica);
        QCOMPARE(dica->text(), QStringLiteral("usa o operador e o ambiente escolhidos acima"));
        // The hint label is disabled so it looks greyed in both states.
        QVERIFY(!dica->isEnabled());

        // Buttons in order, left to right.
        QVERIFY(p.alterar->x() < p.salvar->x());
        QCOMPARE(p.alterar->text(), QStringLiteral("Alterar"));
        QCOMPARE(p.cancelar->text(), QStringLiteral("Cancelar"));
        QCOMPARE(p.salvar->text(), QStringLiteral("Salvar"));

        // Unlocking shows the other state; the hint label stays greyed.
        Painel::clicar(p.alterar);
        QVERIFY(p.destravado());
        QVERIFY(p.verProdutos->isEnabled());
        // Nothing differs from the stored config yet, so Salvar stays disabled right after
        // unlocking.
        QVERIFY(!p.salvar->isEnabled());
        QVERIFY(!dica->isEnabled());
        QVERIFY(p.cancelar->x() < p.salvar->x());
    }

    // Each row: stored key, expected combo index, and whether Salvar is enabled as soon as the
    // panel unlocks.
    void ambienteGuardado_data()
    {
        QTest::addColumn<bool>("comLer");
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<int>("indice");
        QTest::addColumn<bool>("salvarAoDestravar");
        QTest::newRow("produção") << true << "producao" << 0 << false;
        QTest::newRow("treinamento") << true << "treinamento" << 1 << false;
        // Anything else shows production; saving would store the key the combo shows.
        QTest::newRow("outra chave") << true << "homologacao" << 0 << true;
        // Matching is case-sensitive: "Treinamento" does not select training, so the combo shows
        // production and differs from what is stored.
        QTest::newRow("letra maiúscula") << true << "Treinamento" << 0 << true;
        QTest::newRow("vazio") << true << "" << 0 << true;
        // Without a reader all fields start empty with production shown, and Salvar stays disabled
        // after unlocking.
        QTest::newRow("sem função de ler") << false << "" << 0 << false;
    }

    void ambienteGuardado()
    {
        QFETCH(bool, comLer);
        QFETCH(QString, guardado);
        QFETCH(int, indice);
        QFETCH(bool, salvarAoDestravar);
        Loja loja;
        loja.guardado.ambiente = guardado;
        Painel p(loja.armazem(comLer));
        // E.g. "homologacao" shows index 0; unlocking then enables Salvar, since saving would
        // store "producao" in place of "homologacao".
        QCOMPARE(p.ambiente->currentIndex(), indice);
        if (!comLer)
            QCOMPARE(p.naTela(), QStringLiteral("|||producao"));
        QVERIFY(p.travado());
        Painel::clicar(p.alterar);
        QCOMPARE(p.salvar->isEnabled(), salvarAoDestravar);
    }

    // Changes a value, then puts the stored one back: "Salvar" follows.
    void voltarAoGuardado_data()
    {
        // outro is a different value to type into the field; the ambiente row switches the combo
        // instead.
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("outro");
        QTest::newRow("operador") << "operador" << "OPER02";
        QTest::newRow("produto de CPF") << "produtoPf" << "2270";
        QTest::newRow("produto de CNPJ") << "produtoPj" << "1";
        QTest::newRow("ambiente") << "ambiente" << "";
    }

    void voltarAoGuardado()
    {
        QFETCH(QString, campo);
        QFETCH(QString, outro);
        Loja loja;
        Painel p(loja.armazem());
        Painel::clicar(p.alterar);
        QVERIFY(!p.salvar->isEnabled());
        if (campo == QLatin1String("ambiente")) {
            // Stored environment is training, index 1; Up moves to production and enables Salvar,
            // Down returns to training.
            QTest::keyClick(p.ambiente, Qt::Key_Up);
            QCOMPARE(p.ambiente->currentIndex(), 0);
            QVERIFY(p.salvar->isEnabled());
            QTest::keyClick(p.ambiente, Qt::Key_Down);
            QCOMPARE(p.ambiente->currentIndex(), 1);
        } else {
            QLineEdit *c = p.campo(campo);
            QVERIFY(c);
            const QString original = c->text();
            // Adding "9" and removing it again disables Salvar, so the panel compares values with
            // the stored ones rather than tracking whether an edit happened.
            digitar(c, QStringLiteral("9"));
            QVERIFY(p.salvar->isEnabled());
            QTest::keyClick(c, Qt::Key_Backspace);
            QVERIFY(!p.salvar->isEnabled());
            apagarTudo(c);
            digitar(c, outro);
            QCOMPARE(c->text(), outro);
            QVERIFY(p.salvar->isEnabled());
            // Retyping the original by hand must also disable Salvar.
            apagarTudo(c);
            digitar(c, original);
        }
        QVERIFY(!p.salvar->isEnabled());
        QVERIFY(p.destravado());

        // "Cancelar" throws edits away and locks.
        if (campo != QLatin1String("ambiente")) {
            // Leaves a pending edit so Cancelar has something to throw away.
            digitar(p.campo(campo), QStringLiteral("7"));
            QVERIFY(p.salvar->isEnabled());
        }
        Painel::clicar(p.cancelar);
        // The fields show the stored config again, and no save request was made.
        QCOMPARE(p.naTela(), texto(loja.guardado));
        QVERIFY(p.travado());
        QVERIFY(!p.salvar->isEnabled());
        QCOMPARE(loja.pedidos, QStringList());
    }

    // Each row clears one of the three fields that production requires.
    void producaoSemProdutos_data()
    {
        QTest::addColumn<QString>("vazio");
        QTest::newRow("sem operador") << "operador";
        QTest::newRow("sem produto de CPF") << "produtoPf";
        QTest::newRow("sem produto de CNPJ") << "produtoPj";
    }

    void producaoSemProdutos()
    {
        QFETCH(QString, vazio);
        Loja loja;
        Painel p(loja.armazem());
        Painel::clicar(p.alterar);
        apagarTudo(p.campo(vazio));
        // Key_Up moves from training (index 1) to production.
        QTest::keyClick(p.ambiente, Qt::Key_Up);
        const QString digitado = p.naTela();
        QVERIFY(digitado.endsWith(QLatin1String("|producao")));
        Caixa c;
        responderCaixa(&c);
        // Salvar is expected to refuse with a warning instead of calling the store.
        Painel::clicar(p.salvar);
        QVERIFY(c.veio);
        QCOMPARE(c.titulo, QStringLiteral("Consulta de crédito"));
        QCOMPARE(c.icone, QMessageBox::Warning);
        QCOMPARE(c.texto, QStringLiteral("Para usar a produção, preencha o código do operador e os dois produtos."));
        QCOMPARE(loja.pedidos, QStringList());
        // The panel stays unlocked with the user's edits and Salvar enabled, so the user can fill
        // the field and retry.
        QVERIFY(p.destravado());
        QCOMPARE(p.naTela(), digitado);
        QVERIFY(p.salvar->isEnabled());
    }

    // Each row: the stored operator, whether to clear the text fields, and the text expected to be
    // saved.
    void gravaNoTreinamento_data()
    {
        QTest::addColumn<QString>("operadorGuardado");
        QTest::addColumn<bool>("esvaziar");
        QTest::addColumn<QString>("gravado");
        // Training accepts an empty operator and empty products, unlike production.
        QTest::newRow("campos vazios") << "OPER01" << true << "|||treinamento";
        // Blanks around the stored operator must not reach the saved config.
        QTest::newRow("espaços em volta saem") << "  OPER01 " << false << "OPER01|227|243|treinamento";
    }

    void gravaNoTreinamento()
    {
        QFETCH(QString, operadorGuardado);
        QFETCH(bool, esvaziar);
        QFETCH(QString, gravado);
        Loja loja;
        // Stored in production, so Key_Down switching to training is the change that enables
        // Salvar.
        loja.guardado = configDe(operadorGuardado, QStringLiteral("227"), QStringLiteral("243"),
                                 QStringLiteral("producao"));
        Painel p(loja.armazem());
        Painel::clicar(p.alterar);
        if (esvaziar) {
            for (QLineEdit *c : {p.operador, p.produtoPf, p.produtoPj})
                apagarTudo(c);
        }
        QTest::keyClick(p.ambiente, Qt::Key_Down);
        QVERIFY(p.salvar->isEnabled());
        Painel::clicar(p.salvar);
        // Exactly one save request, with the values on screen.
        QCOMPARE(loja.pedidos, QStringList{gravado});
        // The panel shows what the store now holds, locked.
        QCOMPARE(p.naTela(), gravado);
        QVERIFY(p.travado());
        QVERIFY(!p.salvar->isEnabled());
        // A successful save shows no box and leaves no dialog behind.
        QCOMPARE(dialogosVisiveis(), 0);
    }

    void falhaAoGravar_data()
    {
        QTest::addColumn<bool>("comSalvar");
        QTest::addColumn<QString>("erro");
        // Store refuses with a message, or no save callback exists at all and the error is empty.
        QTest::newRow("o arquivo recusou") << true << "database is locked";
        QTest::newRow("sem função de salvar") << false << "";
    }

    void falhaAoGravar()
    {
        QFETCH(bool, comSalvar);
        QFETCH(QString, erro);
        Loja loja;
        // Only takes effect on the row that has a save callback.
        loja.recusar = true;
        loja.erro = erro;
        const QString antes = texto(loja.guardado);
        Painel p(loja.armazem(true, comSalvar));
        Painel::clicar(p.alterar);
        apagarTudo(p.produtoPf);
        digitar(p.produtoPf, QStringLiteral("325"));
        const QString digitado = p.naTela();
        Caixa c;
        responderCaixa(&c);
        Painel::clicar(p.salvar);
        QVERIFY(c.veio);
        QCOMPARE(c.titulo, QStringLiteral("Consulta de crédito"));
        QCOMPARE(c.icone, QMessageBox::Critical);
        // The message is the fixed prefix plus the store's error; with no save callback the error
        // is empty, so the text ends at the newline.
        QCOMPARE(c.texto, QStringLiteral("Não foi possível salvar:\n") + erro);
        QCOMPARE(loja.pedidos, comSalvar ? QStringList{digitado} : QStringList());
        // The refused save must not change what the store holds.
        QCOMPARE(texto(loja.guardado), antes);
        QVERIFY(p.destravado());
        QCOMPARE(p.naTela(), digitado);
        QVERIFY(p.salvar->isEnabled());

        // The store works again: the same edits go through; without a store every try fails.
        loja.recusar = false;
        Caixa outra;
        // With no save callback the retry fails again with another box; with one, no box is armed
        // and outra.veio must stay false.
        if (!comSalvar)
            responderCaixa(&outra);
        Painel::clicar(p.salvar);
        QCOMPARE(outra.veio, !comSalvar);
        QCOMPARE(p.naTela(), digitado);
        // Only a successful save locks the panel again.
        QCOMPARE(p.travado(), comSalvar);
        QCOMPARE(texto(loja.guardado), comSalvar ? digitado : antes);
    }

    // Each row: field, text typed key by key, and what the validator leaves in the field.
    void caracteresRecusados_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("letra no produto de CPF") << "produtoPf" << "32a5" << "325";
        // Pattern [0-9]{0,6} admits six digits, so the seventh is dropped.
        QTest::newRow("sétimo dígito no produto de CNPJ") << "produtoPj" << "1234567" << "123456";
        QTest::newRow("pontuação no produto") << "produtoPf" << "3.2-5 " << "325";
        // Pattern [0-9A-Za-z]{0,30} stops at 30 characters: 31 sevens become 30.
        QTest::newRow("31º caractere do operador") << QStringLiteral("operador") << QString(31, QLatin1Char('7'))
                                                   << QString(30, QLatin1Char('7'));
        QTest::newRow("pontuação e espaço no operador") << "operador" << "OP-01 x.y/2_" << "OP01xy2";
        // Accented letters are outside [0-9A-Za-z]: "JoãoÇ9" keeps only "Joo9".
        QTest::newRow("acento no operador") << "operador" << "JoãoÇ9" << "Joo9";
    }

    void caracteresRecusados()
    {
        QFETCH(QString, campo);
        QFETCH(QString, digitado);
        QFETCH(QString, esperado);
        Loja loja;
        Painel p(loja.armazem());
        Painel::clicar(p.alterar);
        QLineEdit *c = p.campo(campo);
        QVERIFY(c);
        apagarTudo(c);
        digitar(c, digitado);
        QCOMPARE(c->text(), esperado);
        // Pasting is refused the same way.
        apagarTudo(c);
        // insert checks the whole string at once; since each sample contains a refused character,
        // the field stays empty rather than keeping the allowed part.
        c->insert(digitado);
        QCOMPARE(c->text(), QString());
    }

    // Only a stored value can hold blanks; the field refuses typed ones.
    void operadorEmBranco()
    {
        Loja loja;
        // A stored value bypasses the validator, so the panel can open with a blank operator.
        loja.guardado.operador = QStringLiteral("   ");
        Painel p(loja.armazem());
        Painel::clicar(p.alterar);
        QVERIFY(p.destravado());
        // The listing button needs a non-blank operator, so a blank operator keeps it disabled.
        QVERIFY(!p.verProdutos->isEnabled());
        apagarTudo(p.operador);
        QVERIFY(!p.verProdutos->isEnabled());
        digitar(p.operador, QStringLiteral("OP1"));
        QVERIFY(p.verProdutos->isEnabled());
        // setText skips the validator; spaces and tabs count as blank.
        p.operador->setText(QStringLiteral(" \t "));
        QVERIFY(!p.verProdutos->isEnabled());

        // Called directly with a blank operator: no prompt, nothing sent.
        p.w->verProdutos();
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        // Gives any stray request time to reach the fakes before they are counted.
        QTest::qWait(200);
        QCOMPARE(producao_.quantidade() + treinamento_.quantidade(), 0);
    }

    // The whole road: password on the wire, the picker, both products picked, then stored.
    void listagemEEscolha()
    {
        Loja loja;
        // Products 111 and 222 are not in the listing, so each pick visibly changes the screen.
        loja.guardado = configDe(QStringLiteral("OPER01"), QStringLiteral("111"), QStringLiteral("222"),
                                 QStringLiteral("treinamento"));
        Painel p(loja.armazem());
        Painel::clicar(p.alterar);
        // An unsaved choice of environment counts.
        QTest::keyClick(p.ambiente, Qt::Key_Up);
        QCOMPARE(p.ambiente->currentData().toString(), QStringLiteral("producao"));

        // Leading and trailing spaces and non-ASCII letters check that the password is sent
        // untrimmed and as UTF-8.
        const QString senha = QStringLiteral(" s3nh@ çá ");
        Pergunta pergunta;
        responderSenha(&pergunta, senha);
        Painel::clicar(p.verProdutos);
        QVERIFY(pergunta.veio);
        QCOMPARE(pergunta.titulo, QStringLiteral("Produtos liberados"));
        // The prompt names the operator it will ask about.
        QCOMPARE(pergunta.rotulo, QStringLiteral("Senha de WebService do operador OPER01 (não fica gravada):"));
        QVERIFY(pergunta.oculta);

        // Busy while the bureau thinks, whatever the lock does meanwhile.
        QCOMPARE(p.verProdutos->text(), QStringLiteral("Perguntando ao SPC..."));
        QVERIFY(!p.verProdutos->isEnabled());
        // Cancelling during the wait locks the panel and restores the stored values, training
        // included, while the request already sent to production stays in flight.
        Painel::clicar(p.cancelar);
        QVERIFY(p.travado());
        QCOMPARE(p.naTela(), QStringLiteral("OPER01|111|222|treinamento"));
        // Unlocking again does not reset the busy button; only the end of the listing does.
        Painel::clicar(p.alterar);
        QCOMPARE(p.verProdutos->text(), QStringLiteral("Perguntando ao SPC..."));
        QVERIFY(!p.verProdutos->isEnabled());
        Painel::clicar(p.cancelar);
        QVERIFY(p.travado());

        // Filled inside the callback while the picker is open, then compared after the modal loop
        // ends.
        struct {
            bool veio = false, aberta = false, botoesNoInicio = true, cpfHabilitado = false;
            bool travadoAntes = false, destravadoDepois = false, salvarDepois = false;
            QString titulo, explicacao, aposCpf, aposCnpj;
            QSize tamanho;
            QStringList cabecalhos, linhas;
            bool tabelaCerta = false;
        } v;
        // Runs when the picker opens; if a named widget is missing it just closes, leaving the
        // recorded values empty so the comparisons below fail.
        aoAbrirModal([&](QWidget *w) {
            v.veio = true;
            auto *tabela = w->findChild<QTableWidget *>(QStringLiteral("tabelaProdutos"));
            auto *usarCpf = w->findChild<QPushButton *>(QStringLiteral("usarCpf"));
            auto *usarCnpj = w->findChild<QPushButton *>(QStringLiteral("usarCnpj"));
            auto *fechar = w->findChild<QPushButton *>(QStringLiteral("fechar"));
            if (!tabela || !usarCpf || !usarCnpj || !fechar) {
                w->close();
                return;
            }
            v.titulo = w->windowTitle();
            v.tamanho = w->size();
            if (auto *l = w->findChild<QLabel *>(QStringLiteral("explicacao")))
                v.explicacao = l->wordWrap() ? l->text() : QString();
            for (int c = 0; c < tabela->columnCount(); ++c)
                v.cabecalhos << tabela->horizontalHeaderItem(c)->text();
            for (int r = 0; r < tabela->rowCount(); ++r)
                v.linhas << tabela->item(r, 0)->text() + QLatin1Char('|') + tabela->item(r, 1)->text();
            v.tabelaCerta = tabela->selectionBehavior() == QAbstractItemView::SelectRows
                && tabela->selectionMode() == QAbstractItemView::SingleSelection
                && tabela->editTriggers() == QAbstractItemView::NoEditTriggers && !tabela->verticalHeader()->isVisible()
                && tabela->horizontalHeader()->stretchLastSection()
                && tabela->horizontalHeader()->sectionResizeMode(0) == QHeaderView::ResizeToContents
                && usarCpf->text() == QLatin1String("Usar para CPF") && usarCnpj->text() == QLatin1String("Usar para CNPJ")
                && fechar->text() == QLatin1String("Fechar");
            // No row is selected at first, so both "Usar" buttons must start disabled.
            v.botoesNoInicio = usarCpf->isEnabled() || usarCnpj->isEnabled();
            // The panel is still locked here, since Cancelar was clicked while waiting.
            v.travadoAntes = p.travado();

            // Row 0 is code 227. Using it for CPF fills produtoPf, unlocks the panel and enables
            // Salvar, because 227 differs from the stored 111.
            clicarLinha(tabela, 0);
            v.cpfHabilitado = usarCpf->isEnabled() && usarCnpj->isEnabled();
            Painel::clicar(usarCpf);
            // Expected "OPER01|227|222|treinamento": the combo shows training because Cancelar
            // restored it, even though the listing came from production.
            v.aposCpf = p.naTela();
            v.destravadoDepois = p.destravado();
            v.salvarDepois = p.salvar->isEnabled();

            // Row 1 is code 243, taken for CNPJ in place of 222.
            clicarLinha(tabela, 1);
            Painel::clicar(usarCnpj);
            v.aposCnpj = p.naTela();
            // The picker stays open after each use and closes only with Fechar.
            v.aberta = w->isVisible();
            Painel::clicar(fechar);
        });
        // Up to 10 s for the fake to answer and the picker to open, then until no modal remains.
        QVERIFY(QTest::qWaitFor([&v] { return v.veio; }, 10000));
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));

        QCOMPARE(v.titulo, QStringLiteral("Produtos liberados para o operador"));
        QCOMPARE(v.tamanho, QSize(520, 480));
        QCOMPARE(v.explicacao, QStringLiteral("Escolha na lista e clique em \"Usar para CPF\" ou \"Usar para CNPJ\". "
                                              "O preço de cada um é informado pela CDL."));
        QCOMPARE(v.cabecalhos, (QStringList{"Código", "Produto"}));
        // Rows keep the order of the bureau's answer rather than being sorted by code: 12 comes
        // last.
        QCOMPARE(v.linhas, (QStringList{"227|SPC MIX MAIS", "243|SPC + SERASA PJ", "12|SPC BRASIL"}));
        QVERIFY(v.tabelaCerta);
        QVERIFY(!v.botoesNoInicio);
        QVERIFY(v.travadoAntes);
        QVERIFY(v.cpfHabilitado);
        QCOMPARE(v.aposCpf, QStringLiteral("OPER01|227|222|treinamento"));
        QVERIFY(v.destravadoDepois);
        QVERIFY(v.salvarDepois);
        QCOMPARE(v.aposCnpj, QStringLiteral("OPER01|227|243|treinamento"));
        QVERIFY(v.aberta);

        // The button is back, and the panel is unlocked by the picker.
        QCOMPARE(p.verProdutos->text(), QStringLiteral("Ver os produtos liberados..."));
        QVERIFY(p.verProdutos->isEnabled());

        // On the wire: one SOAP listing to the environment chosen on screen, the password untrimmed.
        QCOMPARE(treinamento_.quantidade(), 0);
        QCOMPARE(producao_.quantidade(), 1);
        const PedidoRecebido pedido = producao_.ultimo();
        QCOMPARE(pedido.metodo, QByteArray("POST"));
        QCOMPARE(pedido.caminho, BureauFalso::caminhoProdutos());
        // SOAPAction is an empty quoted string.
        QCOMPARE(pedido.cabecalho("SOAPAction"), QByteArray("\"\""));
        QCOMPARE(pedido.cabecalho("Authorization"), basic("OPER01", senha.toUtf8()));

        // Saves the picked products with the training environment now on screen.
        Painel::clicar(p.salvar);
        QCOMPARE(loja.pedidos, QStringList{QStringLiteral("OPER01|227|243|treinamento")});
        QVERIFY(p.travado());
    }

    void semPermissao()
    {
        Loja loja;
        // The store forbids changes, so the panel must stay locked.
        loja.pode = false;
        Painel p(loja.armazem());
        QVERIFY(p.travado());
        // Alterar is disabled, so the click below is ignored.
        QVERIFY(!p.alterar->isEnabled());
        Painel::clicar(p.alterar);
        QVERIFY(p.travado());

        // Reached only from code here, since the button needs an unlocked panel.
        Pergunta pergunta;
        responderSenha(&pergunta, QStringLiteral("x"));
        // The direct call still asks for the password and lists, using the stored environment
        // (training).
        p.w->verProdutos();
        QVERIFY(pergunta.veio);
        // Counted after the prompt, so the difference shows the picker asking the store exactly
        // once.
        const int perguntasAntes = loja.perguntasPode;
        struct {
            bool veio = false;
            QString habilitados;
        } v;
        aoAbrirModal([&](QWidget *w) {
            v.veio = true;
            auto *tabela = w->findChild<QTableWidget *>(QStringLiteral("tabelaProdutos"));
            auto *usarCpf = w->findChild<QPushButton *>(QStringLiteral("usarCpf"));
            auto *usarCnpj = w->findChild<QPushButton *>(QStringLiteral("usarCnpj"));
            if (tabela && usarCpf && usarCnpj) {
                for (int r = 0; r < tabela->rowCount(); ++r) {
                    clicarLinha(tabela, r);
                    // One digit per row, the number of enabled "Usar" buttons (0 to 2); "000" for
                    // three rows means none was ever enabled.
                    v.habilitados += QString::number(int(usarCpf->isEnabled()) + int(usarCnpj->isEnabled()));
                    // Clicks on disabled buttons do nothing, so the panel keeps the stored values
                    // and stays locked.
                    Painel::clicar(usarCpf);
                    Painel::clicar(usarCnpj);
                }
            }
            w->close();
        });
        QVERIFY(QTest::qWaitFor([&v] { return v.veio; }, 10000));
        QCOMPARE(v.habilitados, QStringLiteral("000"));
        QCOMPARE(loja.perguntasPode - perguntasAntes, 1);
        QVERIFY(p.travado());
        QCOMPARE(p.naTela(), texto(loja.guardado));
        // One listing request reached the training fake.
        QCOMPARE(treinamento_.quantidade(), 1);
    }

    void falhaNaListagem_data()
    {
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<bool>("semConexao");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("mudarDuranteAEspera");
        QTest::addColumn<QString>("esperado");

        // Each message ends with the operator and environment tried; the training suffix adds a
        // hint about operators.
        const QString prod = QStringLiteral("\n\nTentativa com o operador OPER01, no ambiente Produção.");
        const QString trei = QStringLiteral(
            "\n\nTentativa com o operador OPER01, no ambiente Treinamento (o operador de produção não funciona aqui).");
        // SOAP fault with HTTP 500: the message carries the fault text and the status code.
        QTest::newRow("falta SOAP na produção")
            << "producao" << false << 500 << Rs::faltaSoap(QStringLiteral("Servico indisponivel no momento")) << false
            << QStringLiteral("O SPC respondeu: Servico indisponivel no momento (código 500).") + prod;
        // Connection failure: status and body are unused in this row.
        QTest::newRow("sem conexão no treinamento")
            << "treinamento" << true << 0 << QByteArray() << false
            << QStringLiteral("Sem conexão com o SPC. Confira a internet e tente de novo.") + trei;
        // An empty product list is also reported as a failure; this row also edits the fields
        // while waiting.
        QTest::newRow("lista vazia, campos mudados na espera")
            << "producao" << false << 200 << Rs::listaProdutos({}) << true
            << QStringLiteral("O SPC não mostrou nenhum produto liberado para este operador. Fale com a CDL.") + prod;
    }

    void falhaNaListagem()
    {
        QFETCH(QString, ambiente);
        QFETCH(bool, semConexao);
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(bool, mudarDuranteAEspera);
        QFETCH(QString, esperado);
        if (semConexao)
            QVERIFY(ConsultaCredito::usarOrigensDeTeste(semNinguem_, semNinguem_));
        else
            bureauDe(ambiente).responder(BureauFalso::caminhoProdutos(), RespostaFalsa::xml(status, corpo));

        Loja loja;
        loja.guardado.ambiente = ambiente;
        Painel p(loja.armazem());
        Painel::clicar(p.alterar);
        Pergunta pergunta;
        responderSenha(&pergunta, QStringLiteral("senha"));
        Painel::clicar(p.verProdutos);
        QVERIFY(pergunta.veio);
        QVERIFY(!p.verProdutos->isEnabled());
        if (mudarDuranteAEspera) {
            // Operator becomes "OPER019" and the combo moves from production to training, yet the
            // expected message still names OPER01 and Produção: it uses the values from when the
            // request was made.
            digitar(p.operador, QStringLiteral("9"));
            QTest::keyClick(p.ambiente, Qt::Key_Down);
        }
        // Snapshot after any edits; the failure must not overwrite them.
        const QString naTela = p.naTela();

        Caixa c;
        // Armed after the click, since the answer arrives later through the event loop.
        responderCaixa(&c);
        QVERIFY(QTest::qWaitFor([&c] { return c.veio; }, 10000));
        QCOMPARE(c.titulo, QStringLiteral("Produtos liberados"));
        QCOMPARE(c.icone, QMessageBox::Warning);
        QCOMPARE(c.texto, esperado);
        QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
        // No picker after the box, and the panel is as it was.
        QTest::qWait(100);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(p.naTela(), naTela);
        QVERIFY(p.destravado());
        QCOMPARE(p.verProdutos->text(), QStringLiteral("Ver os produtos liberados..."));
        QVERIFY(p.verProdutos->isEnabled());
        // Salvar is enabled only when the fields were changed during the wait.
        QCOMPARE(p.salvar->isEnabled(), mudarDuranteAEspera);
        QCOMPARE(loja.pedidos, QStringList());
        // With the dead address no fake receives anything, so there is nothing to count.
        if (!semConexao)
            QCOMPARE(bureauDe(ambiente).quantidade(), 1);
    }

    void senhaNaoDada_data()
    {
        QTest::addColumn<bool>("aceitar");
        // The user cancels after typing; the typed text must be discarded.
        QTest::newRow("pergunta cancelada") << false;
        // The user accepts an empty password, which must be treated like no password.
        QTest::newRow("senha vazia") << true;
    }

    void senhaNaoDada()
    {
        QFETCH(bool, aceitar);
        Loja loja;
        Painel p(loja.armazem());
        Painel::clicar(p.alterar);
        Pergunta pergunta;
        responderSenha(&pergunta, aceitar ? QString() : QStringLiteral("digitada e desistiu"), aceitar);
        Painel::clicar(p.verProdutos);
        QVERIFY(pergunta.veio);
        QCOMPARE(p.verProdutos->text(), QStringLiteral("Ver os produtos liberados..."));
        QVERIFY(p.verProdutos->isEnabled());
        // Gives any request time to arrive before the fakes are counted.
        QTest::qWait(300);
        QCOMPARE(producao_.quantidade() + treinamento_.quantidade(), 0);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(p.destravado());
    }

    void painelDestruidoDuranteAListagem()
    {
        RespostaFalsa atrasada = RespostaFalsa::xml(200, Rs::listaProdutosPadrao());
        // The answer is delayed 500 ms so the panel can be destroyed while the request is in
        // flight.
        atrasada.atrasoMs = 500;
        treinamento_.responder(BureauFalso::caminhoProdutos(), atrasada);
        Loja loja;
        auto p = std::make_unique<Painel>(loja.armazem());
        Painel::clicar(p->alterar);
        Pergunta pergunta;
        responderSenha(&pergunta, QStringLiteral("senha"));
        Painel::clicar(p->verProdutos);
        QVERIFY(pergunta.veio);
        // Waits until the fake has the request, so destruction really happens mid-flight.
        QVERIFY(treinamento_.esperarPedidos(1, 5000));
        QPointer<Configuracao> painel = p->w;
        // Destroying the Painel destroys the panel, which the QPointer confirms.
        p.reset();
        QVERIFY(painel.isNull());
        // The answer comes and finds nobody.
        QTest::qWait(1000);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(dialogosVisiveis(), 0);
        QCOMPARE(loja.pedidos, QStringList());
    }

    // The host's screen goes away with the panel before the request has even left.
    void paiDestruidoLogoAposPerguntar()
    {
        Loja loja;
        // The panel is a child of pai, so deleting pai also deletes the panel.
        auto *pai = new QWidget;
        auto *painel = new Configuracao(loja.armazem(), kIntro, pai);
        pai->show();
        Painel::clicar(painel->findChild<QPushButton *>(QStringLiteral("alterar")));
        Pergunta pergunta;
        responderSenha(&pergunta, QStringLiteral("senha"));
        Painel::clicar(painel->findChild<QPushButton *>(QStringLiteral("verProdutos")));
        QVERIFY(pergunta.veio);
        QPointer<QWidget> guarda(pai);
        // Gone before the event loop delivers the answer.
        delete pai;
        QVERIFY(guarda.isNull());
        // Waits past the time the answer would arrive.
        QTest::qWait(500);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(dialogosVisiveis(), 0);
    }
};

// Creates the application and runs each private slot in declaration order, with init and cleanup
// around every test row.
QTEST_MAIN(TestConfiguracao)
#include "test_configuracao.moc"
