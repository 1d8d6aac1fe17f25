/*
 * Tests the access part of the settings screen: the notice about registration, the login checkbox,
 * the lock row with its minutes, and the button that changes login and password. Each test starts
 * from cleared data, a freshly initialised local database and a configured access module, and
 * cleanup checks that no modal dialog was left open. Tela wraps one view and finds its widgets by
 * object name. The form stays locked until Alterar and locks again after a successful Salvar.
 * Dialogs that Salvar or Trocar open are answered by handlers installed before the click, and
 * chavesDeAcesso reads back the three stored access keys.
 */
#include "cadastro/api_http.h"
#include "login/auth_sistema.h"
#include "bloqueio_inatividade.h"
#include "base/cfg_app.h"
#include "configuracoes/configuracoes_view.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "pasta_programa.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

namespace {

// Wraps one settings view and looks its children up by object name on every call, so a renamed
// object gives a null pointer and a crash on use rather than a clean failure.
struct Tela {
    ConfiguracoesView v;
    QGroupBox *grupo() { return v.findChild<QGroupBox *>(QStringLiteral("grupoAcesso")); }
    QLabel *aviso() { return v.findChild<QLabel *>(QStringLiteral("avisoCadastro")); }
    QCheckBox *login() { return v.findChild<QCheckBox *>(QStringLiteral("pedirLogin")); }
    QWidget *linha() { return v.findChild<QWidget *>(QStringLiteral("linhaBloqueio")); }
    QCheckBox *bloquear() { return v.findChild<QCheckBox *>(QStringLiteral("bloquear")); }
    QSpinBox *minutos() { return v.findChild<QSpinBox *>(QStringLiteral("minutosBloqueio")); }
    QPushButton *trocar() { return v.findChild<QPushButton *>(QStringLiteral("trocarLogin")); }
    // The name is read as Latin-1, so only plain ASCII object names such as "alterar" and "salvar"
    // are passed here.
    QPushButton *botao(const char *nome) { return v.findChild<QPushButton *>(QString::fromLatin1(nome)); }
    QComboBox *tema() { return v.findChild<QComboBox *>(QStringLiteral("tema")); }
    // Alterar unlocks the form; the access tests call it before touching any editable control.
    void alterar() { QTest::mouseClick(botao("alterar"), Qt::LeftButton); }
    void salvar() { QTest::mouseClick(botao("salvar"), Qt::LeftButton); }
    // Both parts must hold, so a half-unlocked form counts as not unlocked; a false result does
    // not by itself prove the form is fully locked.
    bool destravado() { return botao("salvar")->isEnabled() && !botao("alterar")->isEnabled(); }
    // isVisibleTo answers relative to the view, so the lock row's state is read the same way
    // whether or not the window has been exposed yet.
    bool linhaVisivel() { return linha()->isVisibleTo(&v); }
};

// Storing an API token is what these tests treat as being registered: it hides the notice and,
// once Alterar is clicked, enables the login box.
void registrar()
{
    ApiHttp::gravarToken(QStringLiteral("tk_teste"));
}

// icone starts as NoIcon and the texts start empty, so a test can tell that no message box was
// answered.
struct Caixa {
    QString titulo;
    QString texto;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
};

// Notes the next message box and closes it with OK.
void aoAbrirCaixa(Caixa *caixa)
{
    // Non-message-box modals are ignored, so this handler can be installed from inside another
    // dialog's handler and will answer only the box that follows.
    Testes::aoAbrirModal([caixa](QWidget *w) {
        auto *mb = qobject_cast<QMessageBox *>(w);
        if (!mb)
            return;
        caixa->titulo = mb->windowTitle();
        caixa->texto = mb->text();
        caixa->icone = mb->icon();
        // Clicking OK closes the box, so the modal stack is empty again when cleanup checks it.
        mb->button(QMessageBox::Ok)->click();
    });
}

// Values come back in a fixed order: login, lock flag, minutes. "<ausente>" marks a key never
// stored and differs from the empty string that switching the login off stores in acesso_login.
QStringList chavesDeAcesso()
{
    QStringList valores;
    for (const char *chave : {"acesso_login", "bloqueio_ativo", "bloqueio_minutos"})
        valores << CfgApp::valor(QString::fromLatin1(chave), QStringLiteral("<ausente>"));
    return valores;
}

} // namespace

class TestConfiguracoesAcesso : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Order matters: the old data is wiped before the database is created again, and the
        // access module is configured on the new database; QVERIFY2 prints the database error if
        // that step fails.
        Testes::limparDados();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
        AuthSistema::configurarModuloAcesso();
    }
    void cleanup()
    {
        // A handler that never closed its dialog would leave a modal active; this makes every test
        // fail in that case.
        QVERIFY(!QApplication::activeModalWidget());
    }
    void cleanupTestCase() { Testes::limparDados(); }

    void montagem()
    {
        Tela t;
        // A tall window lays out every group, so the vertical order below reflects the real layout
        // rather than a squeezed one.
        t.v.resize(900, 1400);
        t.v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&t.v));
        QCOMPARE(t.grupo()->title(), QStringLiteral("Acesso ao Tarvela"));
        QCOMPARE(t.aviso()->text(), QStringLiteral("Para ligar o login com senha, faça antes o <b>Meu cadastro</b> "
                                                   "(gratuito): é por ele que chega o código do \"Esqueci minha senha\"."));
        QCOMPARE(t.aviso()->textFormat(), Qt::RichText);
        QVERIFY(t.aviso()->wordWrap());
        QCOMPARE(t.login()->text(), QStringLiteral("Pedir login e senha ao abrir o Tarvela"));
        QCOMPARE(t.login()->toolTip(), QStringLiteral("Ao marcar e Salvar, o Tarvela pede para criar o login e a senha.\n"
                                                      "Para desmarcar, pede a senha atual."));
        QCOMPARE(t.bloquear()->text(), QStringLiteral("Bloquear a tela depois de"));
        QCOMPARE(t.minutos()->minimum(), 1);
        QCOMPARE(t.minutos()->maximum(), 120);
        QCOMPARE(t.minutos()->suffix(), QStringLiteral(" min"));
        auto *layoutLinha = qobject_cast<QHBoxLayout *>(t.linha()->layout());
        QVERIFY(layoutLinha);
        QCOMPARE(layoutLinha->contentsMargins(), QMargins(20, 0, 0, 0));
        QCOMPARE(t.linha()->findChildren<QLabel *>().value(0)->text(),
                 QStringLiteral("sem uso (pede a senha para continuar; nada do que estava na tela se perde)"));
        QCOMPARE(t.trocar()->text(), QStringLiteral("Trocar o login e a senha..."));
        QCOMPARE(t.trocar()->toolTip(), QStringLiteral("Pede a senha atual (com o login ligado; clique antes em Alterar)"));
        // The button is at least 120 px wide, or as wide as its text plus 36: a text advance of
        // 150 gives 186, while one of 60 still gives 120.
        QCOMPARE(t.trocar()->width(), qMax(120, t.trocar()->fontMetrics().horizontalAdvance(t.trocar()->text()) + 36));

        // Between the look and the form's buttons; "Trocar..." under the buttons, at the left. The data
        // group (with the shared archive's settings) belongs to the form too, so it sits above the buttons.
        const auto y = [&t](QWidget *w) { return w->mapTo(&t.v, QPoint(0, 0)).y(); };
        // Same mapping as y, but for the horizontal position inside the view.
        const auto x = [&t](QWidget *w) { return w->mapTo(&t.v, QPoint(0, 0)).x(); };
        QVERIFY(y(t.v.findChild<QGroupBox *>(QStringLiteral("grupoAparencia"))) < y(t.grupo()));
        QVERIFY(y(t.login()) < y(t.botao("salvar")));
        QVERIFY(y(t.botao("salvar")) < y(t.trocar()));
        QVERIFY(y(t.grupo()) < y(t.v.findChild<QGroupBox *>(QStringLiteral("grupoDados"))));
        QVERIFY(y(t.v.findChild<QGroupBox *>(QStringLiteral("grupoDados"))) < y(t.botao("salvar")));
        QVERIFY(x(t.trocar()) < x(t.botao("alterar")));
        // The change button may be indented up to 20 px from the group's left edge but no further.
        QVERIFY(x(t.trocar()) <= x(t.grupo()) + 20);
    }

    // Not registered and no login: the notice shows and the login cannot be switched on.
    void semCadastroNaoLiga()
    {
        Tela t;
        t.v.show();
        // With no token stored, the notice shows and the login box starts unchecked and disabled,
        // with the lock row hidden.
        QVERIFY(t.aviso()->isVisibleTo(&t.v));
        QVERIFY(!t.login()->isChecked());
        QVERIFY(!t.login()->isEnabled());
        QVERIFY(!t.linhaVisivel());
        QVERIFY(!t.trocar()->isEnabled());
        // Alterar unlocks the form, yet the login box stays disabled without a registration while
        // the lock box becomes editable.
        t.alterar();
        QVERIFY(t.destravado());
        QVERIFY(!t.login()->isEnabled());
        QVERIFY(t.bloquear()->isEnabled());
        QVERIFY(!t.trocar()->isEnabled());
    }

    void comCadastroLiga()
    {
        registrar();
        Tela t;
        t.v.show();
        QVERIFY(!t.aviso()->isVisibleTo(&t.v));
        QVERIFY(!t.login()->isEnabled());
        t.alterar();
        QVERIFY(t.login()->isEnabled());
        // The lock row follows the login box, also while the form is locked.
        QVERIFY(!t.linhaVisivel());
        // Checking the box shows the lock row at once, before anything is saved.
        t.login()->setChecked(true);
        QVERIFY(t.linhaVisivel());
        t.login()->setChecked(false);
        QVERIFY(!t.linhaVisivel());
    }

    // Each row maps stored strings to the lock box and minutes shown. Nothing stored gives checked
    // and 10; "500" is clamped to the maximum of 120; "0" is clamped to the minimum of 1; text
    // that is not a number falls back to 10; "0" for the flag leaves the box unchecked.
    void carregaOQueEstaGuardado_data()
    {
        QTest::addColumn<QString>("ativo");
        QTest::addColumn<QString>("minutosGuardados");
        QTest::addColumn<bool>("marcado");
        QTest::addColumn<int>("minutos");
        QTest::newRow("nada guardado") << "<ausente>" << "<ausente>" << true << 10;
        QTest::newRow("desligado, 500") << "0" << "500" << false << 120;
        QTest::newRow("ligado, 0") << "1" << "0" << true << 1;
        QTest::newRow("ligado, texto") << "1" << "x" << true << 10;
    }
    void carregaOQueEstaGuardado()
    {
        QFETCH(QString, ativo);
        QFETCH(QString, minutosGuardados);
        QFETCH(bool, marcado);
        QFETCH(int, minutos);
        // "<ausente>" in the data means the key is left unstored, not stored as that text.
        if (ativo != QStringLiteral("<ausente>"))
            CfgApp::salvar(QStringLiteral("bloqueio_ativo"), ativo);
        if (minutosGuardados != QStringLiteral("<ausente>"))
            CfgApp::salvar(QStringLiteral("bloqueio_minutos"), minutosGuardados);
        // Defining credentials switches the login on, which is what makes the lock row visible in
        // every row.
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("1234")));
        Tela t;
        t.v.show();
        QVERIFY(t.login()->isChecked());
        QVERIFY(t.linhaVisivel());
        QCOMPARE(t.bloquear()->isChecked(), marcado);
        QCOMPARE(t.minutos()->value(), minutos);
        // Locked: nothing editable, the minutes follow the lock box.
        QVERIFY(!t.bloquear()->isEnabled());
        QVERIFY(!t.minutos()->isEnabled());
        t.alterar();
        // After Alterar, the minutes are editable only while the lock box is checked, and toggling
        // the box flips them.
        QCOMPARE(t.minutos()->isEnabled(), marcado);
        t.bloquear()->setChecked(!marcado);
        QCOMPARE(t.minutos()->isEnabled(), !marcado);
    }

    void salvarOBloqueio()
    {
        // With the login already on, saving writes only the lock keys: 45 minutes stay stored even
        // though the lock is off, and the login itself is untouched.
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("1234")));
        Tela t;
        t.v.show();
        t.alterar();
        t.bloquear()->setChecked(false);
        t.minutos()->setValue(45);
        t.salvar();
        QCOMPARE(CfgApp::valor(QStringLiteral("bloqueio_ativo")), QStringLiteral("0"));
        QCOMPARE(CfgApp::valor(QStringLiteral("bloqueio_minutos")), QStringLiteral("45"));
        // A successful save locks the form again.
        QVERIFY(!t.destravado());
        QVERIFY(AuthSistema::loginLigado());
    }

    // Switching on asks for the new login first; giving up stores nothing at all.
    void ligarDesistindo()
    {
        registrar();
        Tela t;
        t.v.show();
        t.alterar();
        // The theme and the lock box are changed first, so the test can show that giving up on the
        // login also discards these unrelated edits.
        t.tema()->setCurrentIndex(t.tema()->findData(QStringLiteral("grafite")));
        t.bloquear()->setChecked(false);
        t.login()->setChecked(true);
        QString tituloDoDialogo;
        Caixa caixa;
        // The first modal is the login-creation dialog; the message-box catcher is installed
        // before rejecting it so that the information box that follows is answered.
        Testes::aoAbrirModal([&](QWidget *d) {
            tituloDoDialogo = d->windowTitle();
            aoAbrirCaixa(&caixa);
            static_cast<QDialog *>(d)->reject();
        });
        t.salvar();
        QCOMPARE(tituloDoDialogo, QStringLiteral("Ligar o login do Tarvela"));
        QCOMPARE(caixa.titulo, QStringLiteral("Acesso ao Tarvela"));
        QCOMPARE(caixa.texto, QStringLiteral("O login não foi ligado (o login e a senha não foram criados)."));
        QCOMPARE(caixa.icone, QMessageBox::Information);
        // The login box goes back to unchecked and the lock row hides, while the form stays
        // unlocked for another try.
        QVERIFY(!t.login()->isChecked());
        QVERIFY(!t.linhaVisivel());
        QVERIFY(t.destravado());
        QVERIFY(!AuthSistema::loginLigado());
        QCOMPARE(CfgApp::tema(), QString());
        // Not even the lock flag, set to off above, reaches storage.
        QCOMPARE(chavesDeAcesso(), (QStringList{"<ausente>", "<ausente>", "<ausente>"}));
    }

    void ligarCriandoOLogin()
    {
        registrar();
        Tela t;
        t.v.show();
        t.alterar();
        t.login()->setChecked(true);
        t.minutos()->setValue(3);
        // The spy counts the appearance signal; a save that works emits it exactly once.
        QSignalSpy aparencias(&t.v, &ConfiguracoesView::aparenciaEscolhida);
        Testes::aoAbrirModal([&](QWidget *d) {
            // The login is typed as "Caixa". The check below accepts "caixa", so the login is
            // matched without regard to case, while acesso_login keeps it as typed.
            d->findChild<QLineEdit *>(QStringLiteral("login"))->setText(QStringLiteral("Caixa"));
            d->findChild<QLineEdit *>(QStringLiteral("senha"))->setText(QStringLiteral("abcd"));
            d->findChild<QLineEdit *>(QStringLiteral("confirmacao"))->setText(QStringLiteral("abcd"));
            Testes::botao(d, QStringLiteral("Salvar"))->click();
        });
        t.salvar();
        QVERIFY(AuthSistema::loginLigado());
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("caixa"), QStringLiteral("abcd")));
        // Tracing the stored values: the login as typed, the lock box left at its default of
        // checked gives "1", and the minutes set above give "3".
        QCOMPARE(chavesDeAcesso(), (QStringList{"Caixa", "1", "3"}));
        QCOMPARE(aparencias.count(), 1);
        QVERIFY(!t.destravado());
        QVERIFY(t.login()->isChecked());
        // Now it can be changed, after Alterar.
        QVERIFY(!t.trocar()->isEnabled());
        t.alterar();
        QVERIFY(t.trocar()->isEnabled());
    }

    // With the login on, even without a registration, it can be switched off with its password.
    void desligarPedeASenha_data()
    {
        QTest::addColumn<int>("resposta");   // 0 cancel, 1 wrong, 2 right
        QTest::newRow("cancelado") << 0;
        QTest::newRow("senha errada") << 1;
        QTest::newRow("senha certa") << 2;
    }
    void desligarPedeASenha()
    {
        QFETCH(int, resposta);
        // The login is on but no token is stored, so the notice still shows; the login box is
        // enabled after Alterar anyway, because it is already on.
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Caixa"), QStringLiteral("certa")));
        Tela t;
        t.v.show();
        QVERIFY(t.aviso()->isVisibleTo(&t.v));
        t.alterar();
        QVERIFY(t.login()->isEnabled());
        t.login()->setChecked(false);
        // The minutes and the theme are edited in the same save, so each case also shows whether
        // they are stored along with the login change.
        t.minutos()->setValue(7);
        t.tema()->setCurrentIndex(t.tema()->findData(QStringLiteral("doce")));

        QString titulo, rotulo, inicial;
        QLineEdit::EchoMode eco = QLineEdit::Normal;
        Caixa caixa;
        Testes::aoAbrirModal([&](QWidget *w) {
            auto *entrada = qobject_cast<QInputDialog *>(w);
            if (!entrada)
                return;
            titulo = entrada->windowTitle();
            rotulo = entrada->labelText();
            inicial = entrada->textValue();
            eco = entrada->textEchoMode();
            if (resposta == 0) {
                entrada->reject();
                return;
            }
            // The wrong answer differs only in the case of its first letter, so passwords are
            // compared with case taken into account.
            entrada->setTextValue(resposta == 1 ? QStringLiteral("Certa") : QStringLiteral("certa"));
            // Only a wrong password leads to a warning box, so the catcher is installed just for
            // that case and before accept.
            if (resposta == 1)
                aoAbrirCaixa(&caixa);
            entrada->accept();
        });
        t.salvar();
        QCOMPARE(titulo, QStringLiteral("Desligar o login"));
        QCOMPARE(rotulo, QStringLiteral("Para desligar o login, digite a senha atual do Tarvela:"));
        // The password field opens empty and hides what is typed.
        QCOMPARE(inicial, QString());
        QCOMPARE(eco, QLineEdit::Password);
        if (resposta == 2) {
            QVERIFY(!AuthSistema::loginLigado());
            // After the right password, acesso_login is stored empty, the default lock flag as "1"
            // and the minutes edited above as "7", and the theme chosen earlier is stored too.
            QCOMPARE(chavesDeAcesso(), (QStringList{"", "1", "7"}));
            QCOMPARE(CfgApp::tema(), QStringLiteral("doce"));
            QVERIFY(!t.destravado());
            QVERIFY(!t.login()->isChecked());
            return;
        }
        if (resposta == 1) {
            QCOMPARE(caixa.titulo, QStringLiteral("Desligar o login"));
            QCOMPARE(caixa.texto, QStringLiteral("A senha está errada. O login continua ligado."));
            QCOMPARE(caixa.icone, QMessageBox::Warning);
        }
        // Nothing stored, the form still open, the box as the user left it.
        QVERIFY(AuthSistema::loginLigado());
        // Cancelling or a wrong password stores nothing: the login stays "Caixa" from
        // definirCredenciais, and both lock keys stay unstored.
        QCOMPARE(chavesDeAcesso(), (QStringList{"Caixa", "<ausente>", "<ausente>"}));
        QCOMPARE(CfgApp::tema(), QString());
        QVERIFY(t.destravado());
        QVERIFY(!t.login()->isChecked());
        // Reloading reads storage again, so the box returns to checked because the login is still
        // on.
        t.v.carregar();
        QVERIFY(t.login()->isChecked());
    }

    void trocarOLogin()
    {
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Caixa"), QStringLiteral("antiga")));
        Tela t;
        t.v.show();
        // The change button is disabled while the form is locked, even with the login on.
        QVERIFY(!t.trocar()->isEnabled());
        t.alterar();
        QVERIFY(t.trocar()->isEnabled());
        QString titulo;
        Caixa caixa;
        Testes::aoAbrirModal([&](QWidget *d) {
            titulo = d->windowTitle();
            // The change dialog asks for the current password and the new one twice; the catcher
            // set here answers the success box shown after Salvar.
            d->findChild<QLineEdit *>(QStringLiteral("senhaAtual"))->setText(QStringLiteral("antiga"));
            d->findChild<QLineEdit *>(QStringLiteral("senha"))->setText(QStringLiteral("nova1234"));
            d->findChild<QLineEdit *>(QStringLiteral("confirmacao"))->setText(QStringLiteral("nova1234"));
            aoAbrirCaixa(&caixa);
            Testes::botao(d, QStringLiteral("Salvar"))->click();
        });
        t.trocar()->click();
        QCOMPARE(titulo, QStringLiteral("Trocar o login e a senha"));
        QCOMPARE(caixa.titulo, QStringLiteral("Acesso ao Tarvela"));
        QCOMPARE(caixa.texto, QStringLiteral("O login e a senha foram trocados."));
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("Caixa"), QStringLiteral("nova1234")));

        // Cancelled: no message.
        Testes::aoAbrirModal([&](QWidget *d) { static_cast<QDialog *>(d)->reject(); });
        // Resetting the record makes sure that the text left from the first change cannot satisfy
        // the empty check below.
        caixa = Caixa();
        t.trocar()->click();
        // The short wait lets any box queued after the rejected dialog appear before the test
        // asserts that none did.
        QTest::qWait(50);
        QVERIFY(caixa.texto.isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The screen follows the registration when reloaded (the main window does it on cadastroMudou).
    void recarregarSegueOCadastro()
    {
        Tela t;
        t.v.show();
        QVERIFY(t.aviso()->isVisibleTo(&t.v));
        // Registering after the view was built changes nothing on screen until carregar reads the
        // state again.
        registrar();
        t.v.carregar();
        QVERIFY(!t.aviso()->isVisibleTo(&t.v));
        t.alterar();
        QVERIFY(t.login()->isEnabled());
    }
};

QTEST_MAIN(TestConfiguracoesAcesso)
#include "test_configuracoes_acesso.moc"
