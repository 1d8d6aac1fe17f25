/*
 * Tests the consult screen and the rules behind it: readiness text and document checking are
 * called directly on ConsultarRegras, then a shown ConsultarView is driven with real key clicks,
 * pastes and mouse clicks. Each test starts from empty data and a freshly initialised local
 * database, and settings are written with Consultas::salvarConfig before the view reads them.
 * Data-driven tests share bodies: the letter variants call the digit ones, so one body checks both
 * tables of rows. The end-to-end test sends through the real dialog to a fake bureau on this
 * machine, then checks the request, the stored record, the result window, the cleared screen and
 * the already-consulted warning.
 */
#include "consultar/aviso_ja_consultado.h"
#include "bureau_falso.h"
#include "consultar/consultar_regras.h"
#include "consultar/consultar_view.h"
#include "arquivo/consultas.h"
#include "tela/aparencia.h"
#include "arquivo/db_local.h"
#include "largura_campo.h"
#include "dialogo_modal.h"
#include "consultar/ja_consultado.h"
#include "pasta_programa.h"
#include "respostas_spc.h"
#include "spc_origens.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

// Registers Config as a metatype so it can be a column in the data-driven tests and read back with
// QFETCH.
Q_DECLARE_METATYPE(ConsultaCredito::Config)

namespace {

// Saves settings for the view to read; QVERIFY2 inside a void helper returns only from the helper,
// so a failed save is recorded but the calling test goes on.
void configurar(const QString &operador, const QString &pf, const QString &pj, const QString &ambiente)
{
    ConsultaCredito::Config c;
    c.operador = operador;
    c.produtoPf = pf;
    c.produtoPj = pj;
    c.ambiente = ambiente;
    QString erro;
    QVERIFY2(Consultas::salvarConfig(c, &erro), qPrintable(erro));
}

// Builds a Config without saving it, for the rows that call the rules directly.
ConsultaCredito::Config config(const QString &operador, const QString &pf, const QString &pj,
                               const QString &ambiente)
{
    ConsultaCredito::Config c;
    c.operador = operador;
    c.produtoPf = pf;
    c.produtoPj = pj;
    c.ambiente = ambiente;
    return c;
}

// Notes every dialog that gets shown and closes it, so a test that wrongly opens one does not hang.
class VigiaDialogos : public QObject
{
public:
    // Filters the events of every object in the application for as long as the watcher lives; the
    // destructor removes the filter so later tests are not affected.
    VigiaDialogos() { qApp->installEventFilter(this); }
    ~VigiaDialogos() override { qApp->removeEventFilter(this); }
    QStringList titulos;

    // Records each dialog's title when it is shown and rejects it on the next pass of the event
    // loop, so an exec() started by mistake returns instead of blocking. Returning false lets
    // every event go on to its target.
    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show) {
            if (auto *dialogo = qobject_cast<QDialog *>(alvo)) {
                titulos << dialogo->windowTitle();
                QTimer::singleShot(0, dialogo, &QDialog::reject);
            }
        }
        return false;
    }
};

// Expected readiness line while the operator or a product is missing; compared exactly, markup
// included.
const QString kAvisoConfigurar = QStringLiteral(
    "<span style='color:#b08900'>⚠ Falta configurar o SPC: o código do operador da CDL e os produtos "
    "(botão <b>Configurar o SPC...</b>).</span>");
// Expected readiness line for a complete configuration whose environment is not exactly producao.
const QString kTreinamento = QStringLiteral(
    "<span style='color:#b08900'>Ambiente de <b>teste</b> (treinamento do SPC): os dados são de mentira e não "
    "há custo.</span>");

} // namespace

class TestConsultarView : public QObject
{
    Q_OBJECT

    QLineEdit *documento(ConsultarView &v) { return v.findChild<QLineEdit *>(QStringLiteral("documento")); }
    // These look up the view's widgets by object name, so renaming an object in the view breaks
    // every test that uses them.
    QLineEdit *nome(ConsultarView &v) { return v.findChild<QLineEdit *>(QStringLiteral("nome")); }
    QLabel *retorno(ConsultarView &v) { return v.findChild<QLabel *>(QStringLiteral("retornoDocumento")); }
    QLabel *prontidao(ConsultarView &v) { return v.findChild<QLabel *>(QStringLiteral("prontidao")); }
    QPushButton *botaoConsultar(ConsultarView &v)
    {
        return v.findChild<QPushButton *>(QStringLiteral("botaoConsultar"));
    }
    QPushButton *botaoConfigurar(ConsultarView &v)
    {
        return v.findChild<QPushButton *>(QStringLiteral("botaoConfigurar"));
    }

private Q_SLOTS:
    void init()
    {
        Testes::limparDados();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
    }
    // Puts the real bureau origins back after a test that pointed the consult code at the fake
    // bureau.
    void cleanup() { ConsultaCredito::usarOrigensReais(); }
    void cleanupTestCase() { Testes::limparDados(); }

    // Any empty field among operator and the two products gives the warning; a complete
    // configuration gives the ready line only for producao and the training line otherwise, so
    // Producao with a capital counts as training.
    void textoDeProntidao_data()
    {
        QTest::addColumn<ConsultaCredito::Config>("config");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<bool>("configurado");
        QTest::newRow("nada") << config("", "", "", "producao") << kAvisoConfigurar << false;
        QTest::newRow("sem produto pj") << config("OP1", "000123", "", "producao") << kAvisoConfigurar << false;
        QTest::newRow("sem operador") << config("", "000123", "000456", "treinamento") << kAvisoConfigurar << false;
        // The operator A<b>&1 must appear as A&lt;b&gt;&amp;1, so text typed as the operator
        // cannot add markup to the label.
        QTest::newRow("producao, operador escapado")
            << config("A<b>&1", "000123", "000456", "producao")
            << "<span style='color:#2f9e44'>✅ Pronto para consultar, com o operador A&lt;b&gt;&amp;1.</span>" << true;
        QTest::newRow("treinamento") << config("OP1", "000123", "000456", "treinamento") << kTreinamento << true;
        QTest::newRow("Producao maiusculo e treino")
            << config("OP1", "000123", "000456", "Producao") << kTreinamento << true;
    }
    void textoDeProntidao()
    {
        QFETCH(ConsultaCredito::Config, config);
        QFETCH(QString, esperado);
        QFETCH(bool, configurado);
        // operadorConfigurado follows the same rows: it is false exactly where the warning shows.
        QCOMPARE(ConsultarRegras::textoProntidao(config), esperado);
        QCOMPARE(ConsultarRegras::operadorConfigurado(config), configurado);
    }

    // Valid documents give the mask inside the success span; wrong check digits, and a CPF of one
    // repeated digit, give the not-exists span; empty input gives empty text and is not valid.
    void conferencia_data()
    {
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        QTest::newRow("vazio") << "" << "" << false;
        QTest::newRow("cpf valido") << "12345678909" << "<span style='color:#2f9e44'>CPF 123.456.789-09</span>" << true;
        QTest::newRow("cpf invalido")
            << "12345678900" << "<span style='color:#d64545'>Este CPF não existe (os dígitos não conferem).</span>"
            << false;
        QTest::newRow("cpf repetido")
            << "11111111111" << "<span style='color:#d64545'>Este CPF não existe (os dígitos não conferem).</span>"
            << false;
        QTest::newRow("cnpj valido") << "11222333000181" << "<span style='color:#2f9e44'>CNPJ 11.222.333/0001-81</span>"
                                     << true;
        QTest::newRow("cnpj invalido")
            << "11222333000180" << "<span style='color:#d64545'>Este CNPJ não existe (os dígitos não conferem).</span>"
            << false;
        // Lengths other than 11 and 14 give a plain line with the count, no span: one digit gives
        // 1 números.
        QTest::newRow("1 numero") << "1" << "1 números: o CPF tem 11 e o CNPJ tem 14." << false;
        QTest::newRow("12 numeros") << "123456789091" << "12 números: o CPF tem 11 e o CNPJ tem 14." << false;
    }
    void conferencia()
    {
        QFETCH(QString, digitos);
        QFETCH(QString, texto);
        QFETCH(bool, valido);
        const ConsultarRegras::Conferencia c = ConsultarRegras::conferir(digitos);
        QCOMPARE(c.texto, texto);
        QCOMPARE(c.valido, valido);
    }

    // With letters only a CNPJ fits: 14 characters are checked as one, any other count is counted.
    void conferenciaComLetras_data()
    {
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("valido");
        // A letter in either check-digit place, and a document made of one repeated letter, give
        // the same not-exists message as wrong digits.
        const QString naoExiste =
            QStringLiteral("<span style='color:#d64545'>Este CNPJ não existe (os dígitos não conferem).</span>");
        QTest::newRow("cnpj alfanumerico valido")
            << "12ABC34501DE35" << "<span style='color:#2f9e44'>CNPJ 12.ABC.345/01DE-35</span>" << true;
        QTest::newRow("digitos verificadores errados") << "12ABC34501DE36" << naoExiste << false;
        QTest::newRow("letra no penultimo lugar") << "12ABC34501DEA5" << naoExiste << false;
        QTest::newRow("letra no ultimo lugar") << "12ABC34501DE3A" << naoExiste << false;
        QTest::newRow("mesma letra em tudo") << "AAAAAAAAAAAAAA" << naoExiste << false;
        QTest::newRow("13 com letras") << "12ABC34501DE3" << "13 números: o CPF tem 11 e o CNPJ tem 14." << false;
        QTest::newRow("15 com letras") << "12ABC34501DE351" << "15 números: o CPF tem 11 e o CNPJ tem 14." << false;
        // Eleven characters with a letter are counted, not checked as a CPF, since letters only
        // fit a CNPJ.
        QTest::newRow("11 com letra nao e cpf") << "1234567890A" << "11 números: o CPF tem 11 e o CNPJ tem 14." << false;
    }
    // QFETCH reads the current row of the _data function that belongs to the running slot, so
    // calling conferencia here runs the same checks on the letter rows.
    void conferenciaComLetras()
    {
        conferencia();
    }

    // Each button is fixed at its text width plus 36 px with 120 px as the floor, and minimum
    // equals maximum so the layout cannot stretch or squeeze it.
    void larguraDosBotoes()
    {
        ConsultarView v;
        for (QPushButton *b : {botaoConsultar(v), botaoConfigurar(v)}) {
            const int esperada = qMax(b->fontMetrics().horizontalAdvance(b->text()) + 36, 120);
            QCOMPARE(b->minimumWidth(), esperada);
            QCOMPARE(b->maximumWidth(), esperada);
            // A larger letter size must not cut the text.
            QFont maior = b->font();
            // After the font grows by 4 points the width must follow: text measuring 90 px gives
            // max(126, 120) = 126, and if it grows to 110 px the button must become 146, so the
            // view has to react to font changes, not only size the buttons once.
            maior.setPointSizeF(maior.pointSizeF() + 4);
            b->setFont(maior);
            const int nova = qMax(QFontMetrics(maior).horizontalAdvance(b->text()) + 36, 120);
            QVERIFY(nova > esperada);
            QCOMPARE(b->minimumWidth(), nova);
            QCOMPARE(b->maximumWidth(), nova);
        }
    }

    // The placeholder shows whole at every letter size, also when the size changes with the screen
    // open, measured as QLineEdit paints it. The default theme in the main window's screen width
    // (800 px); the retro theme's wide monospace font gets a wide window.
    void dicaCabeNoCampo_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<bool>("depoisDeAberta");
        QTest::addColumn<int>("largura");
        for (const char *tema : {"ardosia", "terminal"}) {
            for (int tamanho = 0; tamanho <= 2; ++tamanho) {
                for (bool depois : {false, true}) {
                    QTest::addRow("%s %d %s", tema, tamanho, depois ? "depois" : "antes")
                        << QString::fromLatin1(tema) << tamanho << depois
                        << (QByteArray(tema) == "terminal" ? 1400 : 800);
                }
            }
        }
    }
    void dicaCabeNoCampo()
    {
        QFETCH(QString, tema);
        QFETCH(int, tamanho);
        QFETCH(bool, depoisDeAberta);
        QFETCH(int, largura);
        // The application font at first use is kept in a static, so every row restores the same
        // base even after earlier rows changed it; Restaura's destructor puts it back also when a
        // QVERIFY returns early.
        static const QFont base = QApplication::font();
        struct Restaura {
            ~Restaura() { QApplication::setFont(base); }
        } restaura;
        const QFont letra = Aparencia::fonte(base, tema, tamanho);
        // Before opening, the font is set before the view is built; after opening, it is set once
        // the window is exposed, so the view must resize itself on a font change.
        if (!depoisDeAberta)
            QApplication::setFont(letra);
        QWidget janela;
        auto *v = new ConsultarView(&janela);
        janela.resize(largura, 600);
        v->resize(largura, 600);
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        if (depoisDeAberta)
            QApplication::setFont(letra);
        // The layouts follow the new widths through posted events.
        QTest::qWait(50);
        for (QLineEdit *campo : {documento(*v), nome(*v)}) {
            QCOMPARE(campo->font().pointSizeF(), letra.pointSizeF());
            // Rebuilds the text rectangle the way the field is painted: a frame style option, the
            // style's default frame width, then the contents rectangle minus the field's text
            // margins; 4 px are kept in reserve beyond that before the placeholder counts as
            // fitting.
            QStyleOptionFrame opcao;
            opcao.initFrom(campo);
            opcao.rect = campo->rect();
            opcao.lineWidth = campo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, campo);
            const QRect texto = campo->style()
                                    ->subElementRect(QStyle::SE_LineEditContents, &opcao, campo)
                                    .marginsRemoved(campo->textMargins());
            const int dica = campo->fontMetrics().horizontalAdvance(campo->placeholderText());
            QVERIFY2(dica <= texto.width() - 4, qPrintable(QStringLiteral("%1: %2 px de texto em %3 px")
                                                               .arg(campo->objectName())
                                                               .arg(dica)
                                                               .arg(texto.width() - 4)));
            // No wider than needed: the field still follows its placeholder, not the window.
            QVERIFY(campo->width()
                    <= qMax(campo == nome(*v) ? 420 : 260, KitTela::LarguraCampo::larguraDaDica(campo)));
        }
    }

    void camposDaTela()
    {
        ConsultarView v;
        auto *titulo = v.findChild<QLabel *>(QStringLiteral("tituloTela"));
        QVERIFY(titulo);
        QCOMPARE(titulo->text(), QStringLiteral("Consultar"));
        // Plain text, so the title is never read as markup.
        QCOMPARE(titulo->textFormat(), Qt::PlainText);
        // 260, or more where the font needs it for the placeholder (below).
        QCOMPARE(documento(v)->maximumWidth(), qMax(260, KitTela::LarguraCampo::larguraDaDica(documento(v))));
        QCOMPARE(documento(v)->placeholderText(), QStringLiteral("digite só os números: os pontos entram sozinhos"));
        QCOMPARE(documento(v)->toolTip(), QStringLiteral("11 números = CPF; 14 números = CNPJ"));
        QCOMPARE(nome(v)->maximumWidth(), qMax(420, KitTela::LarguraCampo::larguraDaDica(nome(v))));
        // The name field takes at most 120 characters.
        QCOMPARE(nome(v)->maxLength(), 120);
        QCOMPARE(nome(v)->placeholderText(), QStringLiteral("opcional: sem ele, fica o nome que o SPC tem"));
        QCOMPARE(nome(v)->toolTip(), QStringLiteral("Para achar a consulta depois, no Histórico"));
        QCOMPARE(botaoConsultar(v)->text(), QStringLiteral("Consultar no SPC..."));
        QCOMPARE(botaoConfigurar(v)->text(), QStringLiteral("Configurar o SPC..."));
    }

    // The readiness line, the configure button and the consult button, read from the stored settings.
    void prontidaoNaTela_data()
    {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("linha");
        QTest::addColumn<bool>("configurarVisivel");
        QTest::addColumn<bool>("consultarLigado");
        // The configure button shows only when the settings are incomplete; consult turns on only
        // when the settings are complete and the document checks, and training still allows
        // consulting.
        QTest::newRow("sem operador, cpf valido") << "" << "producao" << "12345678909" << kAvisoConfigurar << true << false;
        QTest::newRow("treinamento, cpf valido") << "OP1" << "treinamento" << "12345678909" << kTreinamento << false << true;
        QTest::newRow("treinamento, cpf invalido") << "OP1" << "treinamento" << "12345678900" << kTreinamento << false << false;
        QTest::newRow("producao, cnpj valido")
            << "OP1" << "producao" << "11222333000181"
            << "<span style='color:#2f9e44'>✅ Pronto para consultar, com o operador OP1.</span>" << false << true;
        // Thirteen digits keep the ready line but leave the consult button off.
        QTest::newRow("producao, 13 numeros")
            << "OP1" << "producao" << "1122233300018"
            << "<span style='color:#2f9e44'>✅ Pronto para consultar, com o operador OP1.</span>" << false << false;
    }
    void prontidaoNaTela()
    {
        QFETCH(QString, operador);
        QFETCH(QString, ambiente);
        QFETCH(QString, digitado);
        QFETCH(QString, linha);
        QFETCH(bool, configurarVisivel);
        QFETCH(bool, consultarLigado);
        configurar(operador, QStringLiteral("000123"), QStringLiteral("000456"), ambiente);

        ConsultarView v;
        // Counts irParaConfiguracoes requests; without a connection the configure button stays
        // hidden even when settings are missing, so connecting before show matters.
        int pedidos = 0;
        connect(&v, &ConsultarView::irParaConfiguracoes, this, [&pedidos] { ++pedidos; });
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QTest::keyClicks(documento(v), digitado);

        QCOMPARE(prontidao(v)->text(), linha);
        QCOMPARE(botaoConfigurar(v)->isVisible(), configurarVisivel);
        QCOMPARE(botaoConsultar(v)->isEnabled(), consultarLigado);
        // One click on the visible configure button emits exactly one request.
        if (configurarVisivel) {
            QTest::mouseClick(botaoConfigurar(v), Qt::LeftButton);
            QCOMPARE(pedidos, 1);
        }
    }

    // Settings saved while the view is open take effect on atualizar(); hiding and showing again
    // also rereads them, so a product erased elsewhere turns the consult button back off.
    void configuracaoMudaComATelaAberta()
    {
        ConsultarView v;
        // An empty slot is still a receiver, which is what lets the configure button show.
        connect(&v, &ConsultarView::irParaConfiguracoes, this, [] {});
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QTest::keyClicks(documento(v), QStringLiteral("12345678909"));
        QVERIFY(!botaoConsultar(v)->isEnabled());
        QVERIFY(botaoConfigurar(v)->isVisible());

        configurar(QStringLiteral("OP1"), QStringLiteral("000123"), QStringLiteral("000456"), QStringLiteral("producao"));
        v.atualizar();
        QVERIFY(botaoConsultar(v)->isEnabled());
        QVERIFY(!botaoConfigurar(v)->isVisible());

        // Coming back to the screen is enough for a change made elsewhere.
        configurar(QStringLiteral("OP1"), QStringLiteral(""), QStringLiteral("000456"), QStringLiteral("producao"));
        v.hide();
        v.show();
        QVERIFY(!botaoConsultar(v)->isEnabled());
        QCOMPARE(prontidao(v)->text(), kAvisoConfigurar);
    }

    // With no receiver for irParaConfiguracoes the warning still shows but the configure button
    // stays hidden.
    void semTelaDeConfiguracoesOBotaoNaoAparece()
    {
        ConsultarView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QCOMPARE(prontidao(v)->text(), kAvisoConfigurar);
        QVERIFY(!botaoConfigurar(v)->isVisible());
    }

    // Eleven digits take the CPF mask; a twelfth switches to the CNPJ mask 12.345.678/9091 with
    // the count message; at 14 digits the field is full and a 15th key is dropped.
    void digitandoUmCpf()
    {
        configurar(QStringLiteral("OP1"), QStringLiteral("000123"), QStringLiteral("000456"), QStringLiteral("producao"));
        ConsultarView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QLineEdit *campo = documento(v);
        const QString digitos = QStringLiteral("12345678909");
        // One key at a time so the mask runs after every key, and the cursor must stay at the end
        // even as separators are inserted.
        for (const QChar d : digitos) {
            QTest::keyClick(campo, d.toLatin1());
            QCOMPARE(campo->cursorPosition(), int(campo->text().size()));
        }
        QCOMPARE(campo->text(), QStringLiteral("123.456.789-09"));
        QCOMPARE(retorno(v)->text(), QStringLiteral("<span style='color:#2f9e44'>CPF 123.456.789-09</span>"));
        QVERIFY(botaoConsultar(v)->isEnabled());

        QTest::keyClick(campo, '1');
        QCOMPARE(campo->text(), QStringLiteral("12.345.678/9091"));
        QCOMPARE(retorno(v)->text(), QStringLiteral("12 números: o CPF tem 11 e o CNPJ tem 14."));
        QVERIFY(!botaoConsultar(v)->isEnabled());

        QTest::keyClicks(campo, QStringLiteral("99"));
        QCOMPARE(campo->text(), QStringLiteral("12.345.678/9091-99"));
        QTest::keyClick(campo, '7');
        QCOMPARE(campo->text(), QStringLiteral("12.345.678/9091-99"));
    }

    // Typed in small letters, one key at a time: capitals, the CNPJ shape from the first letter, the check at 14.
    void digitandoUmCnpjAlfanumerico()
    {
        configurar(QStringLiteral("OP1"), QStringLiteral("000123"), QStringLiteral("000456"), QStringLiteral("producao"));
        ConsultarView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QLineEdit *campo = documento(v);
        campo->setFocus();
        // Expected text after each key: from the first letter the CNPJ shape is used, with dots
        // after the 2nd and 5th characters, a slash after the 8th and a dash after the 12th.
        const QStringList passos{"1", "12", "12.A", "12.AB", "12.ABC", "12.ABC.3", "12.ABC.34", "12.ABC.345",
                                 "12.ABC.345/0", "12.ABC.345/01", "12.ABC.345/01D", "12.ABC.345/01DE",
                                 "12.ABC.345/01DE-3"};
        const QString teclas = QStringLiteral("12abc34501de3");
        for (int i = 0; i < teclas.size(); ++i) {
            QTest::keyClick(campo, teclas.at(i).toLatin1());
            QCOMPARE(campo->text(), passos.at(i));
            QCOMPARE(campo->cursorPosition(), int(campo->text().size()));
        }
        // Thirteen characters give the count message even when some are letters.
        QCOMPARE(retorno(v)->text(), QStringLiteral("13 números: o CPF tem 11 e o CNPJ tem 14."));
        QVERIFY(!botaoConsultar(v)->isEnabled());

        QTest::keyClick(campo, '5');
        QCOMPARE(campo->text(), QStringLiteral("12.ABC.345/01DE-35"));
        QCOMPARE(retorno(v)->text(), QStringLiteral("<span style='color:#2f9e44'>CNPJ 12.ABC.345/01DE-35</span>"));
        QVERIFY(botaoConsultar(v)->isEnabled());
        // A 15th character is not kept.
        QTest::keyClick(campo, 'x');
        QCOMPARE(campo->text(), QStringLiteral("12.ABC.345/01DE-35"));
        QVERIFY(botaoConsultar(v)->isEnabled());

        // A letter in a check digit's place.
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClick(campo, 'z');
        QCOMPARE(campo->text(), QStringLiteral("12.ABC.345/01DE-3Z"));
        QCOMPARE(retorno(v)->text(),
                 QStringLiteral("<span style='color:#d64545'>Este CNPJ não existe (os dígitos não conferem).</span>"));
        QVERIFY(!botaoConsultar(v)->isEnabled());

        // A letter after ten digits makes the CPF shape a CNPJ one.
        campo->clear();
        QTest::keyClicks(campo, QStringLiteral("1234567890"));
        QCOMPARE(campo->text(), QStringLiteral("123.456.789-0"));
        QTest::keyClick(campo, 'a');
        QCOMPARE(campo->text(), QStringLiteral("12.345.678/90A"));
        QCOMPARE(retorno(v)->text(), QStringLiteral("11 números: o CPF tem 11 e o CNPJ tem 14."));
        QVERIFY(!botaoConsultar(v)->isEnabled());
    }

    // Edits in the middle of the real field: typing, Backspace, Delete and Ctrl+V keep the cursor by its digit.
    void edicaoNoMeio_data()
    {
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("argumento");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("cursorEsperado");
        // 1234567890 shows as 123.456.789-0; cursor 5 sits after 123.4, so a 9 typed there gives
        // 123.495.678-90 with the cursor after the 9, at 6.
        QTest::newRow("digita depois do 4") << "1234567890" << 5 << "digitar" << "9" << "123.495.678-90" << 6;
        QTest::newRow("digita dois no comeco") << "1234567" << 0 << "digitar" << "98" << "981.234.567" << 2;
        QTest::newRow("apaga o 5") << "12345678909" << 6 << "apagar" << "" << "123.467.890-9" << 5;
        // Beside a separator the key acts on the digit beyond it, which the mask would otherwise put straight back.
        QTest::newRow("backspace no ponto apaga o 3") << "123456" << 4 << "apagar" << "" << "124.56" << 2;
        QTest::newRow("del no ponto apaga o 4") << "1234567" << 3 << "del" << "" << "123.567" << 3;
        QTest::newRow("del antes do 4") << "1234567" << 4 << "del" << "" << "123.567" << 3;
        // Removing the 12th digit turns the field back into a CPF, with the cursor at its end, 14.
        QTest::newRow("apaga o 12o volta a cpf") << "123456789012" << 15 << "apagar" << "" << "123.456.789-01" << 14;
        // 123.456.789-09 with the cursor after 123; pasting 999 gives 14 digits, so the CNPJ mask
        // 12.399.945/6789-09, and the cursor after the sixth digit lands at 8.
        QTest::newRow("cola no meio") << "12345678909" << 3 << "colar" << "999" << "12.399.945/6789-09" << 8;
        QTest::newRow("cola pontuado no meio") << "1234" << 3 << "colar" << "5.6-7" << "123.567.4" << 7;
        // Pasting 17 digits keeps the first 14 and leaves the cursor at the end, 18.
        QTest::newRow("cola demais: fica 14") << "" << 0 << "colar" << "11222333000181999" << "11.222.333/0001-81" << 18;
    }
    // The starting text is typed first, then the cursor is placed in masked characters; colar sets
    // the clipboard and sends Ctrl+V so the paste takes the same path as a user's.
    void edicaoNoMeio()
    {
        QFETCH(QString, inicial);
        QFETCH(int, cursor);
        QFETCH(QString, acao);
        QFETCH(QString, argumento);
        QFETCH(QString, esperado);
        QFETCH(int, cursorEsperado);

        ConsultarView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QLineEdit *campo = documento(v);
        campo->setFocus();
        QTest::keyClicks(campo, inicial);
        campo->setCursorPosition(cursor);
        if (acao == QLatin1String("digitar")) {
            QTest::keyClicks(campo, argumento);
        } else if (acao == QLatin1String("apagar")) {
            QTest::keyClick(campo, Qt::Key_Backspace);
        } else if (acao == QLatin1String("del")) {
            QTest::keyClick(campo, Qt::Key_Delete);
        } else {
            QApplication::clipboard()->setText(argumento);
            QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(campo->text(), esperado);
        QCOMPARE(campo->cursorPosition(), cursorEsperado);
    }

    // The same with letters, as a CNPJ may carry them: the cursor keeps its place by character.
    void edicaoComLetras_data()
    {
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("acao");
        QTest::addColumn<QString>("argumento");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("cursorEsperado");
        // 123.456.789-09 with the cursor after 123; an a there makes 12 characters with a letter,
        // so the CNPJ shape 12.3A4.567/8909, and the cursor after the A at 5.
        QTest::newRow("letra no meio de um cpf") << "12345678909" << 3 << "digitar" << "a" << "12.3A4.567/8909" << 5;
        QTest::newRow("apaga a unica letra: volta a cpf")
            << "12345678909a" << 15 << "apagar" << "" << "123.456.789-09" << 14;
        // Cursor 5 sits after 12.AB; Backspace removes the B, leaving 13 characters shown as
        // 12.AC3.450/1DE3-5 with the cursor after the A, at 4.
        QTest::newRow("apaga uma letra no meio") << "12abc34501de35" << 5 << "apagar" << "" << "12.AC3.450/1DE3-5" << 4;
        QTest::newRow("del na barra apaga o caractere seguinte")
            << "12abc34501de35" << 10 << "del" << "" << "12.ABC.345/1DE3-5" << 10;
        QTest::newRow("cola minusculas no meio") << "12345" << 2 << "colar" << "abc" << "12.ABC.345" << 6;
        QTest::newRow("cola o cnpj pontuado em minusculas")
            << "" << 0 << "colar" << "12.abc.345/01de-35" << "12.ABC.345/01DE-35" << 18;
        QTest::newRow("cola demais: ficam 14") << "" << 0 << "colar" << "12ABC34501DE35XYZ" << "12.ABC.345/01DE-35" << 18;
    }
    // Runs the body of edicaoNoMeio on these rows, since QFETCH reads the rows of the running
    // slot's _data function.
    void edicaoComLetras()
    {
        edicaoNoMeio();
    }

    // Keys: # and ç are dropped, letters go in as capitals, and the result takes the CNPJ shape.
    void letrasAceitasEOutrosRecusados()
    {
        ConsultarView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QLineEdit *campo = documento(v);
        campo->setFocus();
        // Letters go in (in capitals, in the CNPJ shape); other characters do not.
        QTest::keyClicks(campo, QStringLiteral("1a2B3#"));
        // ç is sent as a raw key event with unknown key code and ç as its text.
        QTest::sendKeyEvent(QTest::Click, campo, Qt::Key_unknown, QStringLiteral("ç"), Qt::NoModifier);
        QTest::keyClick(campo, '4');
        QCOMPARE(campo->text(), QStringLiteral("1A.2B3.4"));

        // A paste with a character no document has, or longer than 20 characters, is refused whole.
        QApplication::clipboard()->setText(QStringLiteral("5ç"));
        QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(campo->text(), QStringLiteral("1A.2B3.4"));
        campo->clear();
        // Eleven digits separated by ten spaces make 21 characters, over the 20 a paste may have,
        // so the field and the return label stay empty.
        QApplication::clipboard()->setText(QStringLiteral("1 2 3 4 5 6 7 8 9 0 9"));
        QTest::keyClick(campo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(campo->text(), QString());
        QCOMPARE(retorno(v)->text(), QString());
    }

    void enterComBotaoDesligadoNaoAbreNada_data()
    {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("digitado");
        QTest::newRow("cpf invalido") << "OP1" << "12345678900";
        QTest::newRow("sem operador") << "" << "12345678909";
        QTest::newRow("incompleto") << "OP1" << "1234567";
    }
    // With the button off, neither Return nor Enter may open a dialog; the watcher is created only
    // after typing, so it counts dialogs from the key presses alone and closes any that open so
    // the test cannot hang.
    void enterComBotaoDesligadoNaoAbreNada()
    {
        QFETCH(QString, operador);
        QFETCH(QString, digitado);
        configurar(operador, QStringLiteral("000123"), QStringLiteral("000456"), QStringLiteral("treinamento"));
        ConsultarView v;
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QTest::keyClicks(documento(v), digitado);
        QVERIFY(!botaoConsultar(v)->isEnabled());

        VigiaDialogos vigia;
        QTest::keyClick(documento(v), Qt::Key_Return);
        QTest::keyClick(documento(v), Qt::Key_Enter);
        QCOMPARE(vigia.titulos, QStringList());
    }

    // The same Enter with the button enabled does open the dialog; cancelling it keeps what was typed.
    void enterComBotaoLigadoAbreEOCancelarMantem()
    {
        configurar(QStringLiteral("OP1"), QStringLiteral("000123"), QStringLiteral("000456"), QStringLiteral("treinamento"));
        ConsultarView v;
        // The spy is created before show so any emission of consultaGravada during the test is
        // counted.
        QSignalSpy gravada(&v, &ConsultarView::consultaGravada);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        QTest::keyClicks(nome(v), QStringLiteral("Maria"));
        QTest::keyClicks(documento(v), QStringLiteral("12345678909"));

        QString titulo;
        // The handler closes the dialog with Cancelar when there is one; afterwards nothing is
        // stored, no signal fires, and both fields keep their text.
        Testes::aoAbrirModal([&titulo](QWidget *dialogo) {
            titulo = dialogo->windowTitle();
            QAbstractButton *cancelar = Testes::botao(dialogo, QStringLiteral("Cancelar"));
            if (cancelar)
                cancelar->click();
            else
                static_cast<QDialog *>(dialogo)->reject();
        });
        QTest::keyClick(documento(v), Qt::Key_Return);
        QCOMPARE(titulo, QStringLiteral("Consultar crédito no SPC"));
        QCOMPARE(gravada.count(), 0);
        QCOMPARE(documento(v)->text(), QStringLiteral("123.456.789-09"));
        QCOMPARE(nome(v)->text(), QStringLiteral("Maria"));
        QVERIFY(Consultas::lista(QString()).isEmpty());
    }

    // A consultation as the user makes it: typed digit by digit, authorised and sent through the real
    // dialog to a fake bureau on this machine, stored, shown, and the screen cleared for the next one.
    void consultaDePontaAPonta_data()
    {
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("nomeDigitado");
        QTest::addColumn<QByteArray>("respostaEsperada");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("produto");
        QTest::addColumn<bool>("restricao");
        // Each row pairs a document with the reply the fake bureau gives for it, the type and
        // product the request should carry and the expected restriction flag.
        const QString limpo = QString::fromLatin1(Testes::RespostasSpc::cpfSemRestricao);
        const QString sujo = QString::fromLatin1(Testes::RespostasSpc::cpfComRestricoes);
        const QString cnpj = QString::fromLatin1(Testes::RespostasSpc::cnpjEmpresa);
        QTest::newRow("treinamento, cpf limpo, sem nome")
            << "treinamento" << limpo << "" << Testes::RespostasSpc::pessoaSemRestricao() << "F" << "000123" << false;
        // The name typed with spaces around it must be stored trimmed.
        QTest::newRow("producao, cpf com restricoes, com nome")
            << "producao" << sujo << "  Joana Prado  " << Testes::RespostasSpc::pessoaComRestricoes() << "F"
            << "000123" << true;
        QTest::newRow("treinamento, empresa") << "treinamento" << cnpj << "" << Testes::RespostasSpc::empresa() << "J"
                                              << "000456" << false;
        QTest::newRow("producao, cnpj alfanumerico")
            << "producao" << QString::fromLatin1(Testes::RespostasSpc::cnpjAlfanumerico) << ""
            << Testes::RespostasSpc::empresaNova() << "J" << "000456" << false;
    }
    void consultaDePontaAPonta()
    {
        QFETCH(QString, ambiente);
        QFETCH(QString, doc);
        QFETCH(QString, nomeDigitado);
        QFETCH(QByteArray, respostaEsperada);
        QFETCH(QString, tipo);
        QFETCH(QString, produto);
        QFETCH(bool, restricao);

        Testes::BureauFalso bureau;
        QVERIFY(bureau.iniciar());
        bureau.tratarTodos(&Testes::RespostasSpc::respostaDeTreinamento);
        QVERIFY(ConsultaCredito::usarOrigensDeTeste(bureau.origem(), bureau.origem()));
        configurar(QStringLiteral("OPER7"), QStringLiteral("000123"), QStringLiteral("000456"), ambiente);

        ConsultarView v;
        QSignalSpy gravada(&v, &ConsultarView::consultaGravada);
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        // Each character of the document is one key so the mask runs as it does for a user; the
        // name field gets focus before its text is typed.
        documento(v)->setFocus();
        for (const QChar d : doc)
            QTest::keyClick(documento(v), d.toLatin1());
        nome(v)->setFocus();
        QTest::keyClicks(nome(v), nomeDigitado);
        QVERIFY(botaoConsultar(v)->isEnabled());

        QString tituloDialogo, tituloResultado, relatorio;
        // Starts at -1 so a result window that never opened cannot be mistaken for one shown
        // before the signal.
        int gravadasAoMostrar = -1;
        Testes::aoAbrirModal([&](QWidget *dialogo) {
            tituloDialogo = dialogo->windowTitle();
            // Never leave a stuck dialog behind, whatever goes wrong below.
            QTimer::singleShot(20000, dialogo, [dialogo] { static_cast<QDialog *>(dialogo)->reject(); });
            auto *autorizou = dialogo->findChild<QCheckBox *>(QStringLiteral("autorizou"));
            auto *senha = dialogo->findChild<QLineEdit *>(QStringLiteral("senha"));
            QAbstractButton *consultar = Testes::botao(dialogo, QStringLiteral("Consultar"));
            if (!autorizou || !senha || !consultar)
                return;
            // On the box itself: the widget is wider than its box and label.
            QTest::mouseClick(autorizou, Qt::LeftButton, {}, QPoint(6, autorizou->height() / 2));
            QTest::keyClicks(senha, QStringLiteral("s3nh@"));
            // Registered inside the dialog handler, just before clicking Consultar, so it catches
            // the result window opened during the send and not the consult dialog itself.
            Testes::aoAbrirModal([&](QWidget *janela) {
                tituloResultado = janela->windowTitle();
                gravadasAoMostrar = gravada.count();
                if (auto *browser = janela->findChild<QTextBrowser *>())
                    relatorio = browser->toPlainText();
                if (QAbstractButton *fechar = Testes::botao(janela, QStringLiteral("Fechar")))
                    fechar->click();
                else
                    static_cast<QDialog *>(janela)->reject();
            });
            consultar->click();
        });
        QTest::mouseClick(botaoConsultar(v), Qt::LeftButton);

        QCOMPARE(tituloDialogo, QStringLiteral("Consultar crédito no SPC"));
        QCOMPARE(bureau.quantidade(), 1);
        const QByteArray corpo = bureau.ultimo().corpo;
        // The body holds the document bare, as given in the row; the Authorization header is Basic
        // with base64 of operator:password, the operator from the settings and the password typed
        // in the dialog.
        QVERIFY2(corpo.contains("\"documentoConsumidor\":\"" + doc.toLatin1() + "\""), corpo.constData());
        QCOMPARE(bureau.ultimo().cabecalho("Authorization"), "Basic " + QByteArray("OPER7:s3nh@").toBase64());

        QCOMPARE(gravada.count(), 1);
        const QList<ConsultaCredito::Consulta> gravadas = Consultas::lista(QString());
        QCOMPARE(gravadas.size(), 1);
        QByteArray resposta;
        // The stored raw reply must equal the row's reply, and interpreting that reply with status
        // 200 gives the name, protocol and date the record is compared with.
        const ConsultaCredito::Consulta c = Consultas::carregar(gravadas.first().id, &resposta);
        const ConsultaCredito::Resultado r = ConsultaCredito::interpretar(200, respostaEsperada);
        QVERIFY(r.ok);
        QCOMPARE(resposta, respostaEsperada);
        // A name of only spaces trims to empty, and then the name from the reply is expected.
        const QString nomeEsperado = nomeDigitado.trimmed().isEmpty() ? r.nome : nomeDigitado.trimmed();
        QCOMPARE(c.nome, nomeEsperado);
        QCOMPARE(c.documento, doc);
        QCOMPARE(c.tipo, tipo);
        QCOMPARE(c.produto, produto);
        QCOMPARE(c.ambiente, ambiente);
        QCOMPARE(c.protocolo, r.protocolo);
        QVERIFY(!c.protocolo.isEmpty());
        QCOMPARE(c.restricao, restricao);
        // The authorisation date is today's date, while the consult time comes from the reply's
        // date, not the clock.
        QCOMPARE(c.autorizacaoData, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(c.autorizacaoForma, QStringLiteral("ficha"));
        QCOMPARE(c.consultadoEm, r.data.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

        // The result window came after the signal, with the stored record.
        QCOMPARE(gravadasAoMostrar, 1);
        QCOMPARE(tituloResultado, QStringLiteral("Consulta de crédito — ") + nomeEsperado);
        QVERIFY2(relatorio.contains(r.protocolo), qPrintable(relatorio));

        // After a stored consult the screen is cleared, the button is off and focus is back in the
        // document field for the next one.
        QCOMPARE(documento(v)->text(), QString());
        QCOMPARE(nome(v)->text(), QString());
        QCOMPARE(retorno(v)->text(), QString());
        QVERIFY(!botaoConsultar(v)->isEnabled());
        QCOMPARE(v.focusWidget(), documento(v));

        // Typing the same document again, a few days later, tells it was consulted, before paying again.
        auto *aviso = v.findChild<AvisoJaConsultado *>(QStringLiteral("jaConsultado"));
        // The warning's today is set three days after the reply's date, so the result does not
        // depend on the date the test runs.
        aviso->definirHoje([dia = r.data.date()] { return dia.addDays(3); });
        QVERIFY(!aviso->isVisible());
        for (const QChar d : doc)
            QTest::keyClick(documento(v), d.toLatin1());
        QVERIFY(aviso->isVisible());
        // The warning text must equal JaConsultado::texto built from the stored record's id, time
        // and protocol, and the bureau still has one request.
        QCOMPARE(aviso->text(), JaConsultado::texto({c.id, c.consultadoEm, c.protocolo}));
        QVERIFY(botaoConsultar(v)->isEnabled());
        QCOMPARE(bureau.quantidade(), 1);
    }
};

QTEST_MAIN(TestConsultarView)
#include "test_consultar_view.moc"
