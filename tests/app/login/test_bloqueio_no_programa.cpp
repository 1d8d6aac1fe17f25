/*
 * Drives the inactivity lock through a real main window with Qt Test. Each case stores lock
 * settings, opens MainWindow and hands it to the lock singleton with iniciar, then fires the
 * lock's timer by hand to engage it. The anonymous-namespace helpers reach the singleton's named
 * QTimer, count backup files and delete raw cfg_app rows. init rebuilds the local database and
 * credentials before every case, and cleanup requires that no lock dialog is left and the lock is
 * released, so each case must unlock before it returns. Modal dialogs are answered by callbacks
 * queued with Testes::aoAbrirModal, nested in the order the dialogs open.
 */
#include "login/auth_sistema.h"
#include "bloqueio_inatividade.h"
#include "bureau_falso.h"
#include "base/cfg_app.h"
#include "configuracoes/configuracoes_view.h"
#include "consultar/consultar_view.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "login_no_servico.h"
#include "mainwindow.h"
#include "pasta_programa.h"
#include "respostas_spc.h"
#include "spc_origens.h"
#include "spc_telas.h"
#include "tela_bloqueada.h"
#include "temporizador.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using BrivelAcesso::BloqueioInatividade;

namespace {

BloqueioInatividade *bloqueio()
{
    return BloqueioInatividade::instancia();
}

QTimer *temporizador()
{
    // The timer is looked up by object name, so if it is renamed in the lock class every case here
    // gets a null pointer.
    return bloqueio()->findChild<QTimer *>(QStringLiteral("temporizadorBloqueio"));
}

int backups()
{
    // Only files matching db-*.db are counted, so other files in the backups folder do not move
    // the backup assertions.
    return QDir(DbLocal::pastaDeBackups()).entryList({QStringLiteral("db-*.db")}, QDir::Files).size();
}

void apagarChave(const QString &chave)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("DELETE FROM cfg_app WHERE chave = ?"));
    q.addBindValue(chave);
    // A failed QVERIFY here returns only from this helper; Qt Test records the failure, but the
    // calling case goes on running.
    QVERIFY(q.exec());
}

} // namespace

// The lock inside the program: the real main window, the settings, a result window, a
// consultation on its way, the close handler and the reset.
class TestBloqueioNoPrograma : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Wiping first means each case starts with no backups, consultations or cfg_app keys left
        // by an earlier case.
        Testes::limparDados();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
        AuthSistema::configurarModuloAcesso();
        // These credentials give the lock a login to demand, and the unlock calls below type this
        // same password.
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("1234")));
    }
    void cleanup()
    {
        // Any lock dialog still open here means a case left without unlocking, and the next case
        // would start covered.
        QCOMPARE(Testes::dialogosDeBloqueio(), 0);
        QVERIFY(!bloqueio()->estaBloqueado());
        ConsultaCredito::usarOrigensReais();
    }
    void cleanupTestCase() { Testes::limparDados(); }

    // Armed only with a login and the setting on; every change is followed at once.
    void armaComLoginEConfiguracao()
    {
        // The minutes are stored as given, and the timer interval is minutes times 60000 ms: 1
        // gives 60000 and 5 gives 300000.
        AuthSistema::salvarBloqueio(true, 1);
        MainWindow janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        QVERIFY(temporizador()->isActive());
        QCOMPARE(temporizador()->interval(), 60000);

        // Each save takes effect at once, without a recarregar call, so the timer state can be
        // checked right after it.
        AuthSistema::salvarBloqueio(false, 1);
        QVERIFY(!temporizador()->isActive());
        AuthSistema::salvarBloqueio(true, 5);
        QVERIFY(temporizador()->isActive());
        QCOMPARE(temporizador()->interval(), 300000);
        // After desligar the timer stops even though the stored setting is still on.
        AuthSistema::desligar();
        QVERIFY(!temporizador()->isActive());
        // The setting on without a login arms nothing, even after activity.
        bloqueio()->recarregar();
        // A key press counts as activity, yet with no login it must still leave the timer idle.
        QTest::keyClick(&janela, Qt::Key_A);
        QVERIFY(!temporizador()->isActive());
    }

    // Absent keys read as the defaults (on, 10 minutes), never as a lock that fires at once.
    void chavesAusentes()
    {
        apagarChave(QStringLiteral("bloqueio_ativo"));
        apagarChave(QStringLiteral("bloqueio_minutos"));
        MainWindow janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        QVERIFY(temporizador()->isActive());
        QCOMPARE(temporizador()->interval(), 600000);
        // A remaining time above 590000 of 600000 ms shows the countdown starts from the full
        // interval, not from an elapsed one.
        QVERIFY(temporizador()->remainingTime() > 590000);
        // A stored 0 is read as one minute (60000 ms), not as zero.
        CfgApp::salvar(QStringLiteral("bloqueio_minutos"), QStringLiteral("0"));
        bloqueio()->recarregar();
        QCOMPARE(temporizador()->interval(), 60000);
        // A value that does not parse as a number falls back to the 10-minute default, 600000 ms.
        CfgApp::salvar(QStringLiteral("bloqueio_minutos"), QStringLiteral("lixo"));
        bloqueio()->recarregar();
        QCOMPARE(temporizador()->interval(), 600000);
    }

    // Switching the lock off on the settings screen stops the countdown when "Salvar" is pressed.
    void desligarNaTelaDeConfiguracoes()
    {
        AuthSistema::salvarBloqueio(true, 2);
        MainWindow janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        QVERIFY(temporizador()->isActive());
        janela.mostrarTela(2);
        auto *tela = janela.findChild<ConfiguracoesView *>();
        // The form's own buttons (the bureau panel has buttons of the same names); they may lie
        // below the fold of the scrolling page, so they are clicked directly.
        const auto botaoDoFormulario = [tela](const char *nome) {
            const auto botoes = tela->findChildren<QPushButton *>(QString::fromLatin1(nome));
            for (QPushButton *b : botoes) {
                // Buttons inside the grupoSpc panel are skipped. The first other match is
                // returned, or null when none is found.
                if (!tela->findChild<QWidget *>(QStringLiteral("grupoSpc"))->isAncestorOf(b))
                    return b;
            }
            return static_cast<QPushButton *>(nullptr);
        };
        botaoDoFormulario("alterar")->click();
        tela->findChild<QCheckBox *>(QStringLiteral("bloquear"))->setChecked(false);
        // Unchecking the box alone leaves the countdown running; the change applies only when the
        // form is saved.
        QVERIFY(temporizador()->isActive());
        botaoDoFormulario("salvar")->click();
        QVERIFY(!temporizador()->isActive());
    }

    // The main window and a result window open over it are both covered; the main window
    // refuses to close while locked, and no backup is made.
    void cobreAJanelaEOResultado()
    {
        AuthSistema::salvarBloqueio(true, 1);
        ConsultaCredito::Consulta c;
        c.documento = QString::fromLatin1(Testes::RespostasSpc::cpfSemRestricao);
        c.tipo = QStringLiteral("F");
        c.nome = QStringLiteral("Joana Prado");
        c.produto = QStringLiteral("000123");
        c.ambiente = QStringLiteral("treinamento");
        c.consultadoEm = QStringLiteral("2024-03-05 14:07:00");
        QString erro;
        // Records a consultation with a canned response, so the result window can be reopened from
        // storage without any bureau.
        const qint64 id = Consultas::gravar(c, Testes::RespostasSpc::pessoaSemRestricao(), &erro);
        QVERIFY2(id > 0, qPrintable(erro));

        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        bloqueio()->iniciar(&janela);

        int capasJanela = -1, capasResultado = -1, capasResultadoDepois = -1;
        bool fechou = true, visivelNoBloqueio = false;
        QString tituloResultado;
        // The outer callback answers the result dialog. The inner one is queued before the timer
        // fires, because firing it opens the lock dialog while the result dialog's loop is
        // running.
        Testes::aoAbrirModal([&](QWidget *resultado) {
            tituloResultado = resultado->windowTitle();
            Testes::aoAbrirModal([&](QWidget *d) {
                capasJanela = Testes::capas(&janela).size();
                capasResultado = Testes::capas(resultado).size();
                // close() is tried while locked and must return false, with the window still
                // visible.
                fechou = janela.close();
                visivelNoBloqueio = janela.isVisible();
                Testes::tentarDesbloquear(d, QStringLiteral("1234"));
            });
            Testes::disparar(temporizador());
            // Counted after the unlock callback has returned, so 0 shows the result window's cover
            // was removed.
            capasResultadoDepois = Testes::capas(resultado).size();
            // Rejecting the result dialog lets mostrarResultado return, so the assertions below
            // can run.
            static_cast<QDialog *>(resultado)->reject();
        });
        QByteArray resposta;
        const ConsultaCredito::Consulta gravada = Consultas::carregar(id, &resposta);
        ConsultaCreditoTelas::mostrarResultado(&janela, gravada, resposta, gravada.nome);

        QCOMPARE(tituloResultado, QStringLiteral("Consulta de crédito — Joana Prado"));
        QCOMPARE(capasJanela, 1);
        QCOMPARE(capasResultado, 1);
        QCOMPARE(capasResultadoDepois, 0);
        QVERIFY(!fechou);
        QVERIFY(visivelNoBloqueio);
        // No backup is written, even though close was attempted while locked.
        QCOMPARE(backups(), 0);
        QVERIFY(Testes::capas(&janela).isEmpty());
        // Unlocked, it closes as usual, with its backup.
        QVERIFY(janela.close());
        // The first close that succeeds writes exactly one backup.
        QCOMPARE(backups(), 1);
    }

    // The lock engages while the consultation dialog waits for the bureau: the answer that
    // arrives meanwhile is still recorded, and the result opens after the unlock.
    void consultaEmAndamento()
    {
        AuthSistema::salvarBloqueio(true, 1);
        Testes::BureauFalso bureau;
        QVERIFY(bureau.iniciar());
        // Every request gets a training answer delayed by 700 ms, so the lock engages before the
        // answer arrives.
        bureau.tratarTodos([](const Testes::PedidoRecebido &pedido) {
            Testes::RespostaFalsa r = Testes::RespostasSpc::respostaDeTreinamento(pedido);
            r.atrasoMs = 700;
            return r;
        });
        // Points the consultation at the fake bureau; cleanup restores the real origins.
        QVERIFY(ConsultaCredito::usarOrigensDeTeste(bureau.origem(), bureau.origem()));
        ConsultaCredito::Config config;
        config.operador = QStringLiteral("OPER7");
        config.produtoPf = QStringLiteral("000123");
        config.produtoPj = QStringLiteral("000456");
        config.ambiente = QStringLiteral("treinamento");
        QVERIFY(Consultas::salvarConfig(config));

        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        bloqueio()->iniciar(&janela);
        auto *consultar = janela.findChild<ConsultarView *>();
        auto *documento = consultar->findChild<QLineEdit *>(QStringLiteral("documento"));
        documento->setFocus();
        // The document is typed into the field before the consult button is clicked.
        QTest::keyClicks(documento, QString::fromLatin1(Testes::RespostasSpc::cpfSemRestricao));

        int gravadasAoBloquear = -1, gravadasNoBloqueio = -1, capasNoDialogo = -1;
        QString tituloResultado;
        // Three dialogs open nested: the consultation dialog, then the lock over it, then the
        // result after the unlock.
        Testes::aoAbrirModal([&](QWidget *dialogo) {
            dialogo->findChild<QCheckBox *>(QStringLiteral("autorizou"))->setChecked(true);
            dialogo->findChild<QLineEdit *>(QStringLiteral("senha"))->setText(QStringLiteral("s3nh@"));
            Testes::aoAbrirModal([&](QWidget *d) {
                gravadasAoBloquear = Consultas::lista(QString()).size();
                capasNoDialogo = Testes::capas(dialogo).size();
                // The bureau answers while the screen is locked.
                (void)QTest::qWaitFor([] { return !Consultas::lista(QString()).isEmpty(); }, 10000);
                gravadasNoBloqueio = Consultas::lista(QString()).size();
                Testes::aoAbrirModal([&](QWidget *resultado) {
                    tituloResultado = resultado->windowTitle();
                    static_cast<QDialog *>(resultado)->reject();
                });
                // The result dialog opens only after this unlock, and the callback queued just
                // above records its title and closes it.
                Testes::tentarDesbloquear(d, QStringLiteral("1234"));
            });
            Testes::botao(dialogo, QStringLiteral("Consultar"))->click();
            // The timer fires right after the request is sent, well before the 700 ms delayed
            // answer.
            Testes::disparar(temporizador());
        });
        QTest::mouseClick(consultar->findChild<QPushButton *>(QStringLiteral("botaoConsultar")), Qt::LeftButton);

        // Nothing was recorded yet when the lock engaged; the answer came in while it was on.
        QCOMPARE(gravadasAoBloquear, 0);
        QCOMPARE(capasNoDialogo, 1);
        QCOMPARE(gravadasNoBloqueio, 1);
        // The result may open after control comes back here, so this waits for the title instead
        // of reading it at once.
        QVERIFY(QTest::qWaitFor([&] { return !tituloResultado.isEmpty(); }, 5000));
        QVERIFY2(tituloResultado.startsWith(QStringLiteral("Consulta de crédito — ")), qPrintable(tituloResultado));
        // Exactly one request reached the fake bureau, so locking and unlocking did not resend it.
        QCOMPARE(bureau.quantidade(), 1);
        const ConsultaCredito::Consulta c = Consultas::lista(QString()).first();
        QCOMPARE(c.documento, QString::fromLatin1(Testes::RespostasSpc::cpfSemRestricao));
        QVERIFY(!c.protocolo.isEmpty());
    }

    // "Fechar o Tarvela" answered Yes: the main window closes the usual way (backup included)
    // and the program ends.
    void fecharOProgramaPeloBloqueio()
    {
        AuthSistema::salvarBloqueio(true, 1);
        MainWindow janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        // Deferred with a zero delay so that it runs inside qApp->exec below, because answering
        // Yes must end that event loop.
        QTimer::singleShot(0, this, [&] {
            Testes::aoAbrirModal([&](QWidget *d) {
                // The confirmation message box that follows the close button is answered Yes.
                Testes::aoAbrirModal([](QWidget *w) { static_cast<QMessageBox *>(w)->button(QMessageBox::Yes)->click(); });
                Testes::botao(d, QStringLiteral("Fechar o Tarvela"))->click();
            });
            Testes::disparar(temporizador());
        });
        QTimer guarda;
        guarda.setSingleShot(true);
        // After 15 s the loop is ended with 99, so a hang fails the comparison below instead of
        // blocking the run.
        connect(&guarda, &QTimer::timeout, qApp, [] { qApp->exit(99); });
        guarda.start(15000);
        // exec returns 0 only when the program ends through the close path started from the lock.
        QCOMPARE(qApp->exec(), 0);
        QVERIFY(!janela.isVisible());
        QCOMPARE(backups(), 1);
        QVERIFY(!bloqueio()->estaBloqueado());
    }

    // "Esqueci minha senha" on the lock: a successful reset releases it.
    void esqueciNoBloqueio()
    {
        Testes::ComServico ambiente;
        // A service login is registered so that the reset reached through the lock has an account
        // to work on.
        QVERIFY(Testes::registrarComLogin(ambiente));
        AuthSistema::salvarBloqueio(true, 1);
        MainWindow janela;
        janela.show();
        bloqueio()->iniciar(&janela);
        bool aindaBloqueadoAposCancelar = false;
        Testes::aoAbrirModal([&](QWidget *d) {
            // The first reset is cancelled; the lock dialog must stay visible and the lock must
            // stay on.
            Testes::aoAbrirModal([&](QWidget *r) { Testes::botao(r, QStringLiteral("Cancelar"))->click(); });
            Testes::botao(d, QStringLiteral("Esqueci minha senha"))->click();
            aindaBloqueadoAposCancelar = d->isVisible() && bloqueio()->estaBloqueado();
            Testes::aoAbrirModal([&](QWidget *r) {
                Testes::redefinirNoDialogo(r, ambiente.servico, QStringLiteral("ana"), QStringLiteral("nova5678"));
            });
            // The second attempt completes a reset to a new password, and that is what releases
            // the lock.
            Testes::botao(d, QStringLiteral("Esqueci minha senha"))->click();
        });
        Testes::disparar(temporizador());
        QVERIFY(aindaBloqueadoAposCancelar);
        QVERIFY(!bloqueio()->estaBloqueado());
        QVERIFY(Testes::capas(&janela).isEmpty());
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("ana"), QStringLiteral("nova5678")));
        // After the reset the countdown is armed again.
        QVERIFY(temporizador()->isActive());
    }
};

QTEST_MAIN(TestBloqueioNoPrograma)
#include "test_bloqueio_no_programa.moc"
