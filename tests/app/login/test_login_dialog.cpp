/*
 * Drives the login dialog in its create, enter and change modes through its real widgets. Each
 * test stores credentials through AuthSistema, opens the dialog directly or through one of
 * LoginDialog's static entry points, and answers it from a callback given to Testes::aoAbrirModal.
 * tentarComAviso fills the fields, presses OK and captures the message box that follows, so a test
 * can check the title, text and icon of each refusal. The failure count kept by
 * LoginDialog::tentativas() outlives any one dialog, so init clears it and ties LimiteTentativas
 * to the test's own clock, which moves only when a test advances agora.
 */
#include "login/auth_sistema.h"
#include "base/cfg_app.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "limite_tentativas.h"
#include "login/login_dialog.h"
#include "login_no_servico.h"
#include "pasta_programa.h"
#include "vigia_dialogos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// What a message box showed. When no QMessageBox opened during an attempt, the fields keep their
// defaults (empty texts, NoIcon), so a comparison with the expected text fails.
struct Aviso {
    QString titulo;
    QString texto;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
};

// Returns the Ok button of the first QDialogButtonBox found under the dialog. The tests click it
// instead of calling accept, so the dialog's own handling of OK runs.
QPushButton *botaoOk(QWidget *d)
{
    return d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

// Fills what is given and presses OK, expecting a warning; returns it after closing it.
Aviso tentarComAviso(QWidget *d, const QString &login, const QString &senha, const QString &confirmacao = QString(),
                     const QString &atual = QString())
{
    Aviso aviso;
    Testes::campoDoDialogo(d, "login")->setText(login);
    Testes::campoDoDialogo(d, "senha")->setText(senha);
    // Some fields exist only in some modes, and a null from campoDoDialogo is taken to mean the
    // field is absent. A field that is present is always overwritten, even with the empty default,
    // so text from an earlier attempt never carries into the next one.
    if (QLineEdit *c = Testes::campoDoDialogo(d, "confirmacao"))
        c->setText(confirmacao);
    if (QLineEdit *a = Testes::campoDoDialogo(d, "senhaAtual"))
        a->setText(atual);
    // Registered before the click because the box opens while OK is being handled. The callback
    // ignores any modal that is not a QMessageBox, records the box and dismisses it with Ok, so
    // the click returns and the captured Aviso can be returned.
    Testes::aoAbrirModal([&aviso](QWidget *w) {
        auto *caixa = qobject_cast<QMessageBox *>(w);
        if (!caixa)
            return;
        aviso.titulo = caixa->windowTitle();
        aviso.texto = caixa->text();
        aviso.icone = caixa->icon();
        caixa->button(QMessageBox::Ok)->click();
    });
    botaoOk(d)->click();
    return aviso;
}

// The form's labels, top to bottom.
QStringList rotulos(QWidget *d)
{
    QStringList lista;
    auto *formulario = d->findChild<QFormLayout *>();
    // Rows with an empty label slot add nothing, for example a row that spans the whole width.
    // Each label widget is taken to be a QLabel.
    for (int i = 0; i < formulario->rowCount(); ++i) {
        if (QLayoutItem *item = formulario->itemAt(i, QFormLayout::LabelRole))
            lista << static_cast<QLabel *>(item->widget())->text();
    }
    return lista;
}

} // namespace

class TestLoginDialog : public QObject
{
    Q_OBJECT

    QDateTime agora;

private Q_SLOTS:
    void init()
    {
        Testes::limparDados();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
        AuthSistema::configurarModuloAcesso();
        // The attempt count lives for the whole process, so it is cleared here. Without this,
        // failures left by one test would shorten the allowance of the next.
        LoginDialog::tentativas().acertou();
        // A fixed instant. No wait ever expires unless a test moves agora forward, which makes the
        // remaining seconds in the messages exact.
        agora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 0), Qt::UTC);
        BrivelAcesso::LimiteTentativas::usarRelogio([this] { return agora; });
    }
    void cleanup()
    {
        BrivelAcesso::LimiteTentativas::usarRelogio(nullptr);
        // The real clock is restored first. The assertion then catches any test that left a dialog
        // or a message box open.
        QVERIFY(!QApplication::activeModalWidget());
    }
    void cleanupTestCase() { Testes::limparDados(); }

    void semLoginAbreDireto()
    {
        Testes::VigiaDialogos vigia;
        // Nothing is stored after init, so the opening succeeds without asking. The short wait
        // gives any dialog that would open time to show before the watcher is checked.
        QVERIFY(LoginDialog::entrarNaAbertura());
        QTest::qWait(20);
        QVERIFY(vigia.titulos().isEmpty());
    }

    void montagem_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("introducao");
        QTest::addColumn<QStringList>("formulario");
        QTest::addColumn<QString>("ok");
        QTest::addColumn<QString>("cancelar");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("foco");
        // In the cancelar column, "Cancel" marks the standard button, whose text is left to Qt and
        // not compared. Criar starts with an empty login and puts focus on it. Entrar and Alterar
        // come prefilled with the stored login, so focus starts on the first field the user still
        // has to type.
        QTest::newRow("criar") << int(LoginDialog::Criar) << "Ligar o login do Tarvela"
                               << "Crie o login e a senha que o Tarvela vai pedir ao abrir e ao desbloquear a tela. "
                                  "Guarde-os bem: para redefinir a senha, o Tarvela manda um código ao e-mail do seu Meu "
                                  "cadastro."
                               << QStringList{"Login:", "Senha:", "Confirmar a senha:"} << "Salvar" << "Cancel" << ""
                               << "login";
        QTest::newRow("entrar") << int(LoginDialog::Entrar) << "Entrar no Tarvela"
                                << "🔒 Digite o seu login e a sua senha do Tarvela."
                                << QStringList{"Login:", "Senha:"} << "Entrar" << "Fechar o Tarvela" << "Caixa" << "senha";
        QTest::newRow("alterar") << int(LoginDialog::Alterar) << "Trocar o login e a senha" << ""
                                 << QStringList{"Senha atual:", "Novo login:", "Nova senha:", "Confirmar a senha:"}
                                 << "Salvar" << "Cancel" << "Caixa" << "senhaAtual";
    }
    void montagem()
    {
        QFETCH(int, modo);
        QFETCH(QString, titulo);
        QFETCH(QString, introducao);
        QFETCH(QStringList, formulario);
        QFETCH(QString, ok);
        QFETCH(QString, cancelar);
        QFETCH(QString, login);
        QFETCH(QString, foco);
        // Credentials are stored for every row, so that Entrar and Alterar have a login (Caixa) to
        // prefill.
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Caixa"), QStringLiteral("1234")));
        LoginDialog d{LoginDialog::Modo(modo)};
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.windowTitle(), titulo);
        QVERIFY(d.isModal());
        QCOMPARE(d.minimumWidth(), 360);
        auto *intro = d.findChild<QLabel *>(QStringLiteral("introducao"));
        // A dialog without an introducao label counts as having an empty introduction, which is
        // what the alterar row expects.
        QCOMPARE(intro ? intro->text() : QString(), introducao);
        if (intro)
            QVERIFY(intro->wordWrap());
        QCOMPARE(rotulos(&d), formulario);
        QCOMPARE(botaoOk(&d)->text(), ok);
        // The plain Cancel keeps Qt's own (translated) text.
        auto *caixa = d.findChild<QDialogButtonBox *>();
        if (cancelar != QStringLiteral("Cancel"))
            QCOMPARE(caixa->button(QDialogButtonBox::Cancel)->text(), cancelar);
        QCOMPARE(Testes::campoDoDialogo(&d, "login")->text(), login);
        QCOMPARE(Testes::campoDoDialogo(&d, "login")->echoMode(), QLineEdit::Normal);
        QVERIFY(!Testes::campoDoDialogo(&d, "login")->isReadOnly());
        // Every secret field present in the mode must hide what is typed.
        for (const char *nome : {"senha", "confirmacao", "senhaAtual"}) {
            if (QLineEdit *c = Testes::campoDoDialogo(&d, nome))
                QCOMPARE(c->echoMode(), QLineEdit::Password);
        }
        if (!foco.isEmpty())
            QCOMPARE(d.focusWidget(), Testes::campoDoDialogo(&d, foco.toLatin1().constData()));
        QAbstractButton *esqueci = Testes::botao(&d, QStringLiteral("Esqueci minha senha"));
        // The reset button exists only when entering. Because it is not auto-default, Return in a
        // field triggers OK rather than the reset.
        QCOMPARE(esqueci != nullptr, modo == LoginDialog::Entrar);
        if (esqueci) {
            QCOMPARE(esqueci->toolTip(), QStringLiteral("Redefine a senha por um código enviado ao e-mail do cadastro"));
            QVERIFY(!static_cast<QPushButton *>(esqueci)->autoDefault());
        }
    }

    void entrarSemLoginDigitadoFocaOLogin()
    {
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Caixa"), QStringLiteral("1234")));
        LoginDialog d(LoginDialog::Entrar);
        // The prefilled login is cleared so that the empty-login check can be reached.
        Testes::campoDoDialogo(&d, "login")->clear();
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // A login made only of spaces counts as no login at all.
        const Aviso semLogin = tentarComAviso(&d, QStringLiteral("   "), QStringLiteral("1234"));
        QCOMPARE(semLogin.titulo, QStringLiteral("Entrar no Tarvela"));
        QCOMPARE(semLogin.texto, QStringLiteral("Informe o login."));
        QCOMPARE(semLogin.icone, QMessageBox::Warning);
        QCOMPARE(d.focusWidget(), Testes::campoDoDialogo(&d, "login"));
        const Aviso semSenha = tentarComAviso(&d, QStringLiteral("Caixa"), QString());
        QCOMPARE(semSenha.texto, QStringLiteral("Informe a senha."));
        QCOMPARE(d.focusWidget(), Testes::campoDoDialogo(&d, "senha"));
        QVERIFY(d.isVisible());
        // Blank fields are refused before the credentials are checked. Neither refusal counts as a
        // failed attempt, and the dialog stays open.
        QCOMPARE(LoginDialog::tentativas().falhas(), 0);
    }

    // Five wrong passwords: the fifth message adds the wait; during it nothing is checked; after
    // it the sixth is plain again and the tenth waits again.
    void cincoFalhasEAEspera()
    {
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Caixa"), QStringLiteral("certa")));
        QList<Aviso> avisos;
        QString senhaDepois;
        bool focoNaSenha = false;
        bool abertoNaEspera = false;
        Testes::aoAbrirModal([&](QWidget *d) {
            for (int i = 0; i < 5; ++i)
                avisos << tentarComAviso(d, QStringLiteral("Caixa"), QStringLiteral("errada"));
            senhaDepois = Testes::campoDoDialogo(d, "senha")->text();
            // After a failure the password field is emptied and given focus. Both facts are
            // asserted once the dialog has closed.
            focoNaSenha = d->focusWidget() == Testes::campoDoDialogo(d, "senha");
            // At 12.3 s into the 30 s wait, 17.7 s remain. The refusal at index 5 reads 18
            // seconds, so the remainder is rounded up.
            agora = agora.addMSecs(12300);
            // Even the right password waits.
            avisos << tentarComAviso(d, QStringLiteral("Caixa"), QStringLiteral("certa"));
            abertoNaEspera = d->isVisible();
            // Another 18 s puts the clock 30.3 s after the fifth failure, past the wait. Attempts
            // six to ten are checked normally, and the lowercase login still fails because the
            // password is wrong. The tenth failure starts a new 30 s wait.
            agora = agora.addSecs(18);
            for (int i = 6; i <= 10; ++i)
                avisos << tentarComAviso(d, QStringLiteral("caixa"), QStringLiteral("errada"));
            // Moving 30 s more clears the second wait. The right password is then accepted, the
            // dialog closes, and entrarNaAbertura returns true.
            agora = agora.addSecs(30);
            Testes::campoDoDialogo(d, "senha")->setText(QStringLiteral("certa"));
            botaoOk(d)->click();
        });
        QVERIFY(LoginDialog::entrarNaAbertura());
        // Five failures, one refusal during the wait and five more failures give eleven boxes. The
        // final success shows none.
        QCOMPARE(avisos.size(), 11);
        for (int i : {0, 1, 2, 3, 6, 7, 8, 9}) {
            QCOMPARE(avisos.at(i).titulo, QStringLiteral("Não foi possível entrar"));
            QCOMPARE(avisos.at(i).texto, QStringLiteral("Login ou senha incorretos."));
        }
        QCOMPARE(avisos.at(4).texto, QStringLiteral("Login ou senha incorretos.\n\nMuitas tentativas: aguarde 30 segundos."));
        QCOMPARE(senhaDepois, QString());
        QVERIFY(focoNaSenha);
        QCOMPARE(avisos.at(5).titulo, QStringLiteral("Entrar no Tarvela"));
        QCOMPARE(avisos.at(5).texto, QStringLiteral("Muitas tentativas. Aguarde 18 segundos."));
        QVERIFY(abertoNaEspera);
        QCOMPARE(avisos.at(10).texto, QStringLiteral("Login ou senha incorretos.\n\nMuitas tentativas: aguarde 30 segundos."));
        // A success starts the count again.
        QCOMPARE(LoginDialog::tentativas().falhas(), 0);
    }

    // The count belongs to the run, not to one dialog.
    void contagemDoProcesso()
    {
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Caixa"), QStringLiteral("certa")));
        Testes::aoAbrirModal([&](QWidget *d) {
            for (int i = 0; i < 3; ++i)
                tentarComAviso(d, QStringLiteral("Caixa"), QStringLiteral("errada"));
            d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        // Cancelling refuses the opening, but the three failures stay counted for the process.
        QVERIFY(!LoginDialog::entrarNaAbertura());
        QList<Aviso> avisos;
        Testes::aoAbrirModal([&](QWidget *d) {
            for (int i = 0; i < 2; ++i)
                avisos << tentarComAviso(d, QStringLiteral("Caixa"), QStringLiteral("errada"));
            avisos << tentarComAviso(d, QStringLiteral("Caixa"), QStringLiteral("certa"));
            d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click();
        });
        QVERIFY(!LoginDialog::entrarNaAbertura());
        // The two new failures make five in the process, so the second box already carries the
        // wait. Because the clock has not moved, the right password that follows is refused with
        // the full 30 s.
        QCOMPARE(avisos.value(1).texto, QStringLiteral("Login ou senha incorretos.\n\nMuitas tentativas: aguarde 30 segundos."));
        QCOMPARE(avisos.value(2).texto, QStringLiteral("Muitas tentativas. Aguarde 30 segundos."));
    }

    void loginEmOutroCaso()
    {
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Caixa Um"), QStringLiteral("1234")));
        Testes::aoAbrirModal([&](QWidget *d) {
            // Surrounding spaces and a different letter case still match the stored login. Return
            // in the password field submits the form just as OK does.
            Testes::campoDoDialogo(d, "login")->setText(QStringLiteral("  CAIXA um "));
            Testes::campoDoDialogo(d, "senha")->setText(QStringLiteral("1234"));
            QTest::keyClick(Testes::campoDoDialogo(d, "senha"), Qt::Key_Return);
        });
        QVERIFY(LoginDialog::entrarNaAbertura());
    }

    // Closing the opening dialog, whichever way, refuses the opening and stores nothing.
    void recusarNaAbertura_data()
    {
        QTest::addColumn<int>("como");
        QTest::newRow("Fechar o Tarvela") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("fechar a janela") << 2;
    }
    void recusarNaAbertura()
    {
        QFETCH(int, como);
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Caixa"), QStringLiteral("1234")));
        // The stored hash is read before the dialog opens. Typing the right password and then
        // leaving must not rewrite it.
        const QString hash = CfgApp::valor(QStringLiteral("acesso_senha_hash"));
        Testes::aoAbrirModal([&](QWidget *d) {
            Testes::campoDoDialogo(d, "senha")->setText(QStringLiteral("1234"));
            // Values of como: 0 clicks the button, 1 presses Escape, and any other value closes
            // the window.
            if (como == 0)
                Testes::botao(d, QStringLiteral("Fechar o Tarvela"))->click();
            else if (como == 1)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->close();
        });
        QVERIFY(!LoginDialog::entrarNaAbertura());
        QCOMPARE(CfgApp::valor(QStringLiteral("acesso_senha_hash")), hash);
    }

    void criar()
    {
        QList<Aviso> avisos;
        QString confirmacaoDepois;
        bool focoNaConfirmacao = false;
        Testes::aoAbrirModal([&](QWidget *d) {
            // When the passwords differ, the confirmation is cleared and given focus.
            avisos << tentarComAviso(d, QStringLiteral("Caixa"), QStringLiteral("abcd"), QStringLiteral("abce"));
            confirmacaoDepois = Testes::campoDoDialogo(d, "confirmacao")->text();
            focoNaConfirmacao = d->focusWidget() == Testes::campoDoDialogo(d, "confirmacao");
            // Three characters is one short of the minimum of four.
            avisos << tentarComAviso(d, QStringLiteral("Caixa"), QStringLiteral("abc"), QStringLiteral("abc"));
            avisos << tentarComAviso(d, QStringLiteral("Caixa"), QString(), QString());
            Testes::campoDoDialogo(d, "senha")->setText(QStringLiteral("abcd"));
            Testes::campoDoDialogo(d, "confirmacao")->setText(QStringLiteral("abcd"));
            botaoOk(d)->click();
        });
        QVERIFY(LoginDialog::criar(nullptr));
        QCOMPARE(avisos.value(0).titulo, QStringLiteral("Ligar o login do Tarvela"));
        QCOMPARE(avisos.value(0).texto, QStringLiteral("A senha e a confirmação não são iguais."));
        QCOMPARE(confirmacaoDepois, QString());
        QVERIFY(focoNaConfirmacao);
        QCOMPARE(avisos.value(1).titulo, QStringLiteral("Ligar o login do Tarvela"));
        QCOMPARE(avisos.value(1).texto, QStringLiteral("A senha precisa ter pelo menos 4 caracteres."));
        QCOMPARE(avisos.value(2).texto, QStringLiteral("Informe a senha."));
        // The login keeps the case it was typed with, while checking it ignores case.
        QCOMPARE(AuthSistema::loginAtual(), QStringLiteral("Caixa"));
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("caixa"), QStringLiteral("abcd")));
    }

    void criarCanceladoNaoGuardaNada()
    {
        Testes::aoAbrirModal([&](QWidget *d) {
            Testes::campoDoDialogo(d, "login")->setText(QStringLiteral("Caixa"));
            Testes::campoDoDialogo(d, "senha")->setText(QStringLiteral("abcd"));
            Testes::campoDoDialogo(d, "confirmacao")->setText(QStringLiteral("abcd"));
            // reject plays the part of Cancel. Even with valid values filled in, the login must
            // stay off.
            static_cast<QDialog *>(d)->reject();
        });
        QVERIFY(!LoginDialog::criar(nullptr));
        QVERIFY(!AuthSistema::loginLigado());
    }

    // A wrong current password stops the change even when the new values are fine.
    void alterarComSenhaAtualErrada()
    {
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Caixa"), QStringLiteral("antiga")));
        const QString hash = CfgApp::valor(QStringLiteral("acesso_senha_hash"));
        Aviso aviso;
        QString atualDepois;
        bool focoNaAtual = false;
        Testes::aoAbrirModal([&](QWidget *d) {
            // The new values are valid, and the current password differs from the stored one only
            // in letter case. The test therefore expects passwords to be compared
            // case-sensitively, unlike logins.
            aviso = tentarComAviso(d, QStringLiteral("Bia"), QStringLiteral("nova1234"), QStringLiteral("nova1234"),
                                   QStringLiteral("ANTIGA"));
            atualDepois = Testes::campoDoDialogo(d, "senhaAtual")->text();
            focoNaAtual = d->focusWidget() == Testes::campoDoDialogo(d, "senhaAtual");
            // After a refusal the dialog stays open, so the test has to reject it to end.
            static_cast<QDialog *>(d)->reject();
        });
        QVERIFY(!LoginDialog::alterar(nullptr));
        QCOMPARE(aviso.titulo, QStringLiteral("Trocar o login e a senha"));
        QCOMPARE(aviso.texto, QStringLiteral("A senha atual está errada."));
        QCOMPARE(atualDepois, QString());
        QVERIFY(focoNaAtual);
        QCOMPARE(CfgApp::valor(QStringLiteral("acesso_senha_hash")), hash);
        QCOMPARE(AuthSistema::loginAtual(), QStringLiteral("Caixa"));
    }

    void alterarLoginESenha()
    {
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("Caixa"), QStringLiteral("antiga")));
        Testes::aoAbrirModal([&](QWidget *d) {
            Testes::campoDoDialogo(d, "senhaAtual")->setText(QStringLiteral("antiga"));
            // The surrounding spaces are trimmed before saving, so the stored login is Bia.
            Testes::campoDoDialogo(d, "login")->setText(QStringLiteral(" Bia "));
            Testes::campoDoDialogo(d, "senha")->setText(QStringLiteral("nova1234"));
            Testes::campoDoDialogo(d, "confirmacao")->setText(QStringLiteral("nova1234"));
            botaoOk(d)->click();
        });
        QVERIFY(LoginDialog::alterar(nullptr));
        QCOMPARE(AuthSistema::loginAtual(), QStringLiteral("Bia"));
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("bia"), QStringLiteral("nova1234")));
        QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("bia"), QStringLiteral("antiga")));
    }

    // A successful "Esqueci minha senha" at the opening opens the program without asking again;
    // a cancelled one leaves the login dialog as it was.
    void esqueciNaAbertura()
    {
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        bool loginAindaAberto = false;
        Testes::aoAbrirModal([&](QWidget *d) {
            // The reset dialog opens modally from the login dialog, so its handler is registered
            // inside the login dialog's handler, before the click that opens it. This first reset
            // is cancelled.
            Testes::aoAbrirModal([&](QWidget *r) {
                Testes::botao(r, QStringLiteral("Cancelar"))->click();
            });
            Testes::botao(d, QStringLiteral("Esqueci minha senha"))->click();
            // Read once the cancelled reset has returned, which shows that the login dialog stayed
            // open.
            loginAindaAberto = d->isVisible();
            Testes::aoAbrirModal([&](QWidget *r) {
                Testes::redefinirNoDialogo(r, ambiente.servico, QStringLiteral("ana"), QStringLiteral("lembrei9"));
            });
            // The second reset completes, and the opening succeeds without Entrar ever being
            // pressed.
            Testes::botao(d, QStringLiteral("Esqueci minha senha"))->click();
        });
        QVERIFY(LoginDialog::entrarNaAbertura());
        QVERIFY(loginAindaAberto);
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("lembrei9")));
    }
};

QTEST_MAIN(TestLoginDialog)
#include "test_login_dialog.moc"
