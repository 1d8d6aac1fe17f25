/*
 * Tests for the main window. They check the side panel's layout, the exclusive button group whose
 * ids match the stacked screens' indices, navigation, and adding a further screen. They also cover
 * the registration button's text and height for each token and confirmation state, and the
 * 30-second e-mail confirmation poll against a fake service. Other slots verify that the history
 * is read only on its first visit and is refreshed after a recorded consultation, the About
 * dialog, the daily backup made on close, and a backup failure reported only in the log. The rest
 * cover launchers created only for an installed copy and the new-version button in the status bar
 * that updates and closes the window. Each slot runs inside a Testes::CasaTemporaria with cleared
 * data, an initialised database and no installer folder.
 */
#include "ambiente_usuario.h"
#include "cadastro/api_http.h"
#include "cadastro/ativacao.h"
#include "atualizador_falso.h"
#include "botao_versao_nova.h"
#include "cadastro_no_servico.h"
#include "base/cfg_app.h"
#include "configuracoes/configuracoes_view.h"
#include "consultar/consultar_view.h"
#include "arquivo/consultas.h"
#include "consultas_de_teste.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "tela/gui_tema.h"
#include "historico/historico_view.h"
#include "mainwindow.h"
#include "cadastro/meu_cadastro_view.h"
#include "pasta_programa.h"
#include "com_site_falso.h"
#include "sem_site_real.h"
#include "servico_falso.h"
#include "site_download_falso.h"
#include "temporizador.h"
#include "versao_site.h"
#include "versao_tempos.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QHeaderView>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Finds a button by text inside the widget named "painelLateral". It returns null when the panel
// is missing or the match is not a QPushButton; callers dereference the result directly, so both
// must exist.
QPushButton *botaoLateral(MainWindow &janela, const QString &texto)
{
    auto *painel = janela.findChild<QWidget *>(QStringLiteral("painelLateral"));
    return painel ? qobject_cast<QPushButton *>(Testes::botao(painel, texto)) : nullptr;
}

// Lists the backup .db files sorted by name; an absent folder yields an empty list.
QStringList backups()
{
    return QDir(DbLocal::pastaDeBackups()).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
}

// Exact texts of the registration button: kSemCadastro when not registered, kConfirmar while the
// e-mail awaits confirmation. The escapes in kConfirmar must match the window's text character for
// character.
const QString kSemCadastro = QStringLiteral("Fazer o cadastro\n(opcional)");
const QString kConfirmar = QString::fromUtf8("\u2709\uFE0F Confirmar\no e-mail");

QPushButton *botaoCadastro(MainWindow &janela)
{
    return janela.findChild<QPushButton *>(QStringLiteral("botaoCadastro"));
}

// Every test consultation shares the same document; only the name and the time vary.
qint64 gravarConsulta(const QString &nome, const QString &quando)
{
    return Testes::gravarConsulta(Testes::consultaDeTeste(nome, QStringLiteral("12345678909"), quando));
}

// The installer folder sits inside the program folder. Its presence is what
// atalhosSoNumaCopiaInstalada uses to tell an installed copy apart.
QString pastaInstalador()
{
    return Testes::pastaDoPrograma() + QStringLiteral("/instalador");
}

// Texts of the side panel's widgets, top to bottom, as the user sees them.
QStringList ordemDoPainel(MainWindow &janela)
{
    // Only direct, visible children count, sorted by their y position. Hidden widgets and nested
    // ones are left out, and labels contribute their rich text exactly as set.
    auto *painel = janela.findChild<QWidget *>(QStringLiteral("painelLateral"));
    QList<QWidget *> filhos;
    for (QWidget *w : painel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            filhos << w;
    }
    std::sort(filhos.begin(), filhos.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QStringList textos;
    for (QWidget *w : filhos) {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            textos << b->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            textos << l->text();
    }
    return textos;
}

} // namespace

// Unlike the history tests, each slot here builds its own CasaTemporaria, so home-folder files and
// app settings stay inside a temporary area.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The windows built here must never check the real download site.
        QCOMPARE(BrivelVersao::Site::origem(), QUrl(QStringLiteral("http://127.0.0.1:1")));
    }
    void init()
    {
        Testes::limparDados();
        // Removing the installer folder before each slot makes every window start as a copy that
        // is not installed, which matters for shortcut creation.
        QDir(pastaInstalador()).removeRecursively();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
    }
    void cleanupTestCase()
    {
        QDir(pastaInstalador()).removeRecursively();
        Testes::limparDados();
    }

    void estrutura()
    {
        Testes::CasaTemporaria casa;
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCOMPARE(janela.windowTitle(), QStringLiteral("Tarvela"));
        // Fixed initial size of 1000 by 680, with a side panel 200 pixels wide.
        QCOMPARE(janela.size(), QSize(1000, 680));
        auto *painel = janela.findChild<QWidget *>(QStringLiteral("painelLateral"));
        QVERIFY(painel);
        QCOMPARE(painel->width(), 200);
        // The first entry is the header label's rich text, compared as written; then come the
        // screen buttons, the registration button, About and Exit.
        QCOMPARE(ordemDoPainel(janela),
                 (QStringList{"<b style='font-size:20px'>Tarvela</b><br><span style='font-size:11px'>por Brivel</span>",
                              "Consultar", "Histórico", "Configurações", kSemCadastro, "Sobre", "Sair"}));
        // The help and exit buttons sit at the bottom of the panel.
        QVERIFY(botaoLateral(janela, QStringLiteral("Sair"))->geometry().bottom() > painel->height() - 30);

        auto *telas = janela.findChild<QStackedWidget *>(QStringLiteral("telas"));
        // The stack order matters: button-group ids equal these indices (0 consult, 1 history, 3
        // registration), and mostrarTela moves both the stack and the checked button.
        QCOMPARE(telas->count(), 4);
        QVERIFY(qobject_cast<ConsultarView *>(telas->widget(0)));
        QVERIFY(qobject_cast<HistoricoView *>(telas->widget(1)));
        QVERIFY(qobject_cast<ConfiguracoesView *>(telas->widget(2)));
        QVERIFY(qobject_cast<MeuCadastroView *>(telas->widget(3)));
        QCOMPARE(telas->currentIndex(), 0);

        QPushButton *consultar = botaoLateral(janela, QStringLiteral("Consultar"));
        QPushButton *historico = botaoLateral(janela, QStringLiteral("Histórico"));
        QVERIFY(consultar->isCheckable() && consultar->isChecked());
        QCOMPARE(consultar->group()->id(consultar), 0);
        QCOMPARE(historico->group()->id(historico), 1);
        QVERIFY(consultar->group()->exclusive());
        // About and Exit are outside the group, so clicking them never unchecks the current
        // screen's button.
        QVERIFY(!botaoLateral(janela, QStringLiteral("Sobre"))->group());
        QVERIFY(!botaoLateral(janela, QStringLiteral("Sair"))->group());
        for (const QString &t : QStringList{"Consultar", "Histórico", "Configurações", "Sobre", "Sair"})
            QCOMPARE(botaoLateral(janela, t)->minimumHeight(), 34);

        // The registration button: in the group with the registration screen's index, at the foot.
        QPushButton *cadastro = botaoCadastro(janela);
        // The registration button is checkable with id 3 and stands 48 pixels tall while not
        // registered, taller than the 34 of the other buttons.
        QVERIFY(cadastro->isCheckable() && !cadastro->isChecked());
        QCOMPARE(cadastro->group()->id(cadastro), 3);
        QCOMPARE(cadastro->minimumHeight(), 48);
        QCOMPARE(cadastro->toolTip(), QStringLiteral("O cadastro é gratuito e opcional: dá o login com senha e o "
                                                     "\"Esqueci minha senha\""));
        QVERIFY(botaoLateral(janela, QStringLiteral("Sobre"))->y() - cadastro->geometry().bottom() >= 8);

        // Nothing configured yet: the consult screen offers the way to the settings screen.
        auto *configurar = janela.findChild<QPushButton *>(QStringLiteral("botaoConfigurar"));
        // With no configuration saved, the consult screen shows a button leading to the settings
        // screen.
        QVERIFY(configurar && configurar->isVisible());
        // The document field takes the first keystrokes.
        QCOMPARE(janela.focusWidget(), janela.findChild<QWidget *>(QStringLiteral("documento")));
    }

    void navegacao()
    {
        Testes::CasaTemporaria casa;
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *telas = janela.findChild<QStackedWidget *>(QStringLiteral("telas"));
        QPushButton *consultar = botaoLateral(janela, QStringLiteral("Consultar"));
        QPushButton *historico = botaoLateral(janela, QStringLiteral("Histórico"));

        QTest::mouseClick(historico, Qt::LeftButton);
        QVERIFY(qobject_cast<HistoricoView *>(telas->currentWidget()));
        QVERIFY(historico->isChecked() && !consultar->isChecked());
        // In an exclusive group, clicking the already checked button leaves it checked.
        QTest::mouseClick(historico, Qt::LeftButton);
        QVERIFY(historico->isChecked());
        QTest::mouseClick(consultar, Qt::LeftButton);
        QVERIFY(qobject_cast<ConsultarView *>(telas->currentWidget()));
        QVERIFY(consultar->isChecked() && !historico->isChecked());

        // Calling mostrarTela directly also moves the checked mark to the matching button.
        janela.mostrarTela(1);
        QCOMPARE(telas->currentIndex(), 1);
        QVERIFY(historico->isChecked());

        // A further screen is one call: its button goes under the others, above "Sobre".
        auto *outra = new QLabel(QStringLiteral("outra"));
        // adicionarTela returns the new stack index, 4 after the four built-in screens. QTRY
        // allows for the panel's layout settling later.
        const int indice = janela.adicionarTela(QStringLiteral("Outra"), outra);
        QCOMPARE(indice, 4);
        QTRY_COMPARE(ordemDoPainel(janela).mid(1),
                     (QStringList{"Consultar", "Histórico", "Configurações", "Outra", kSemCadastro, "Sobre", "Sair"}));
        QTest::mouseClick(botaoLateral(janela, QStringLiteral("Outra")), Qt::LeftButton);
        QCOMPARE(telas->currentWidget(), outra);
        // The added screen's button joins the same exclusive group, so checking it unchecks
        // "Histórico".
        QVERIFY(!historico->isChecked());

        QTest::mouseClick(botaoCadastro(janela), Qt::LeftButton);
        QVERIFY(qobject_cast<MeuCadastroView *>(telas->currentWidget()));
        QVERIFY(botaoCadastro(janela)->isChecked());
        janela.mostrarTela(0);
        // Leaving the registration screen unchecks its button as well.
        QVERIFY(!botaoCadastro(janela)->isChecked());
    }

    void botaoDoCadastro_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("confirmado");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("altura");
        // No token means not registered; a token with "0" means pending confirmation; a token with
        // "1" means confirmed, where the button shrinks to the common 34 pixels.
        QTest::newRow("sem cadastro") << QString() << QString() << kSemCadastro << 48;
        QTest::newRow("pendente") << "tk" << "0" << kConfirmar << 48;
        QTest::newRow("confirmado") << "tk" << "1" << QStringLiteral("Meu cadastro") << 34;
    }
    void botaoDoCadastro()
    {
        QFETCH(QString, token);
        QFETCH(QString, confirmado);
        QFETCH(QString, texto);
        QFETCH(int, altura);
        Testes::CasaTemporaria casa;
        // Token and confirmation flag are stored before the window exists, so the button's text is
        // decided when the window is built.
        ApiHttp::gravarToken(token);
        CfgApp::salvar(QStringLiteral("email_confirmado"), confirmado);
        MainWindow janela;
        QCOMPARE(botaoCadastro(janela)->text(), texto);
        QCOMPARE(botaoCadastro(janela)->minimumHeight(), altura);
    }

    // The registration screen signals a change: the settings screen reloads, the button follows.
    void cadastroMudouAtualiza()
    {
        Testes::CasaTemporaria casa;
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *configuracoes = janela.findChild<ConfiguracoesView *>();
        auto *alterar = configuracoes->findChild<QPushButton *>(QStringLiteral("alterar"));
        // After this click the settings screen's "alterar" button is disabled. The reload
        // triggered by cadastroMudou must enable it again.
        QTest::mouseClick(alterar, Qt::LeftButton);
        QVERIFY(!alterar->isEnabled());

        ApiHttp::gravarToken(QStringLiteral("tk"));
        Ativacao::gravarEmailConfirmado(true);
        // Emitting the signal directly stands in for the registration screen reporting a change.
        Q_EMIT janela.findChild<MeuCadastroView *>()->cadastroMudou();
        QVERIFY(alterar->isEnabled());
        QCOMPARE(botaoCadastro(janela)->text(), QStringLiteral("Meu cadastro"));
        QCOMPARE(botaoCadastro(janela)->minimumHeight(), 34);
    }

    // While the e-mail waits for confirmation the window asks the service every 30 s; once the
    // service has it confirmed, the button turns into "Meu cadastro" with no user action.
    void consultaDoEmail()
    {
        Testes::CasaTemporaria casa;
        Testes::ServicoFalso servico;
        QVERIFY(servico.iniciar());
        // TARVELA_API points the client at the fake service for this slot and is unset at its end.
        qputenv("TARVELA_API", servico.origem().toString().toUtf8());

        {
            // Not registered: the poll sends nothing.
            MainWindow janela;
            auto *consulta = janela.findChild<QTimer *>(QStringLiteral("consultaEmail"));
            QVERIFY(consulta);
            // The poll repeats every 30000 ms and is already running even when nobody is
            // registered.
            QCOMPARE(consulta->interval(), 30000);
            QVERIFY(consulta->isActive() && !consulta->isSingleShot());
            // disparar fires the timer at once instead of waiting 30 s. The short wait gives any
            // request time to reach the fake service, which must count none.
            Testes::disparar(consulta);
            QTest::qWait(100);
            QCOMPARE(servico.quantidade(), 0);
        }

        // Registering with the test data yields a token and an e-mail still to be confirmed, which
        // is the state the rest of the slot polls from.
        Ativacao::gravarCadastro(Testes::cadastroDeTeste);
        QVERIFY(Testes::cadastrar());

        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *consulta = janela.findChild<QTimer *>(QStringLiteral("consultaEmail"));
        auto *situacao = janela.findChild<MeuCadastroView *>()->findChild<QLabel *>(QStringLiteral("situacao"));
        QCOMPARE(botaoCadastro(janela)->text(), kConfirmar);
        QVERIFY(situacao->text().contains(QStringLiteral("Falta confirmar o e-mail")));

        // Still pending on the service: nothing changes.
        servico.limparPedidos();
        Testes::disparar(consulta);
        QVERIFY(servico.esperarPedidos(1));
        QCOMPARE(servico.ultimo().alvo, Testes::ServicoFalso::caminhoEmail());
        // The poll goes to the e-mail path and authenticates with the stored token as a bearer
        // header.
        QCOMPARE(servico.ultimo().cabecalho("Authorization"), QByteArray("Bearer ") + ApiHttp::tokenApi().toUtf8());
        QTest::qWait(100);
        QCOMPARE(botaoCadastro(janela)->text(), kConfirmar);

        // The user clicks the link in the message; the next poll learns of it.
        QVERIFY(servico.abrirLink(servico.ultimoEmail().link));
        Testes::disparar(consulta);
        // The service's reply arrives asynchronously, hence QTRY.
        QTRY_COMPARE(botaoCadastro(janela)->text(), QStringLiteral("Meu cadastro"));
        QCOMPARE(botaoCadastro(janela)->minimumHeight(), 34);
        QVERIFY(situacao->text().startsWith(QStringLiteral("✅ Cadastro feito e e-mail confirmado.")));
        QVERIFY(Ativacao::emailConfirmado());

        // Nothing pending any more: the timer runs on, silently.
        servico.limparPedidos();
        // Once confirmed, a poll sends nothing, yet the timer keeps running.
        Testes::disparar(consulta);
        QTest::qWait(100);
        QCOMPARE(servico.quantidade(), 0);
        QVERIFY(consulta->isActive());
        qunsetenv("TARVELA_API");
    }

    // Start-up shows the window without reading the history; the first visit reads it once.
    void inicioNaoLeOHistorico()
    {
        Testes::CasaTemporaria casa;
        for (int i = 0; i < 3; ++i)
            QVERIFY(gravarConsulta(QStringLiteral("Pessoa %1").arg(i), QStringLiteral("2024-03-0%1 14:07:00").arg(i + 1)) > 0);
        // leiturasDaLista counts reads of the stored list. Building and showing the window, plus
        // the events processed after, must leave it unchanged and the history table empty.
        const int leituras = Consultas::leiturasDaLista();
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCoreApplication::processEvents();
        QCOMPARE(Consultas::leiturasDaLista(), leituras);
        auto *tabela = janela.findChild<HistoricoView *>()->findChild<QTableView *>(QStringLiteral("tabela"));
        QCOMPARE(tabela->model()->rowCount(), 0);

        QTest::mouseClick(botaoLateral(janela, QStringLiteral("Histórico")), Qt::LeftButton);
        // The first visit reads once and fills three rows; a second visit reuses them without
        // another read.
        QCOMPARE(Consultas::leiturasDaLista(), leituras + 1);
        QCOMPARE(tabela->model()->rowCount(), 3);
        QTest::mouseClick(botaoLateral(janela, QStringLiteral("Consultar")), Qt::LeftButton);
        QTest::mouseClick(botaoLateral(janela, QStringLiteral("Histórico")), Qt::LeftButton);
        QCOMPARE(Consultas::leiturasDaLista(), leituras + 1);
    }

    // A consultation recorded on the consult screen is in the history the next time it is shown,
    // where the user's sort puts it.
    void consultaGravadaApareceNoHistorico_data()
    {
        QTest::addColumn<bool>("historicoJaVisto");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<int>("sentido");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("linha");
        // "Maria" is the newest record, so date-descending puts it first. "Abel" leads ascending
        // by name and "Zuleica" leads descending. "Pessoa 0a" falls between "Pessoa 0" and "Pessoa
        // 1", so it is row 1.
        QTest::newRow("histórico ainda não visto") << false << 0 << int(Qt::DescendingOrder) << "Maria" << 0;
        QTest::newRow("mais novas primeiro") << true << 0 << int(Qt::DescendingOrder) << "Maria" << 0;
        QTest::newRow("por nome, crescente") << true << 1 << int(Qt::AscendingOrder) << "Abel" << 0;
        QTest::newRow("por nome, decrescente") << true << 1 << int(Qt::DescendingOrder) << "Zuleica" << 0;
        QTest::newRow("por nome, no meio") << true << 1 << int(Qt::AscendingOrder) << "Pessoa 0a" << 1;
    }
    void consultaGravadaApareceNoHistorico()
    {
        QFETCH(bool, historicoJaVisto);
        QFETCH(int, coluna);
        QFETCH(int, sentido);
        QFETCH(QString, nome);
        QFETCH(int, linha);
        Testes::CasaTemporaria casa;
        for (int i = 0; i < 3; ++i)
            QVERIFY(gravarConsulta(QStringLiteral("Pessoa %1").arg(i), QStringLiteral("2024-03-0%1 14:07:00").arg(i + 1)) > 0);
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *tabela = janela.findChild<HistoricoView *>()->findChild<QTableView *>(QStringLiteral("tabela"));
        if (historicoJaVisto) {
            QTest::mouseClick(botaoLateral(janela, QStringLiteral("Histórico")), Qt::LeftButton);
            // The sort chosen on the header must survive the reload caused by the new record.
            tabela->horizontalHeader()->setSortIndicator(coluna, Qt::SortOrder(sentido));
            QTest::mouseClick(botaoLateral(janela, QStringLiteral("Consultar")), Qt::LeftButton);
        }

        const qint64 id = gravarConsulta(nome, QStringLiteral("2024-03-05 14:07:00"));
        // Emitting consultaGravada directly stands in for the consult screen having recorded a
        // consultation, so the next visit to the history must show it.
        Q_EMIT janela.findChild<ConsultarView *>()->consultaGravada();
        QTest::mouseClick(botaoLateral(janela, QStringLiteral("Histórico")), Qt::LeftButton);
        QCOMPARE(tabela->model()->rowCount(), 4);
        QCOMPARE(tabela->model()->index(linha, 0).data(Qt::UserRole).toLongLong(), id);
        QCOMPARE(tabela->model()->index(linha, 1).data().toString(), nome);
        // After the reload the header still shows the column and direction the user chose.
        QCOMPARE(tabela->horizontalHeader()->sortIndicatorSection(), coluna);
        QCOMPARE(tabela->horizontalHeader()->sortIndicatorOrder(), Qt::SortOrder(sentido));
        QCOMPARE(janela.findChild<HistoricoView *>()->findChild<QLabel *>(QStringLiteral("contador"))->text(),
                 QStringLiteral("4 consulta(s)"));
    }

    void sobreAbreODialogo()
    {
        Testes::CasaTemporaria casa;
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QString titulo;
        QWidget *pai = nullptr;
        // Captures the dialog's title and parent, then clicks "Fechar" so the modal call returns.
        Testes::aoAbrirModal([&](QWidget *dialogo) {
            titulo = dialogo->windowTitle();
            pai = dialogo->parentWidget();
            Testes::botao(dialogo, QStringLiteral("Fechar"))->click();
        });
        QTest::mouseClick(botaoLateral(janela, QStringLiteral("Sobre")), Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Sobre o Tarvela"));
        // The dialog is parented to the main window, and the window stays open afterwards.
        QCOMPARE(pai, &janela);
        QVERIFY(janela.isVisible());
        // Opening About makes no backup; only closing does.
        QVERIFY(backups().isEmpty());
    }

    void fecharFazOBackupDoDia()
    {
        Testes::CasaTemporaria casa;
        // Any warning mentioning "[Backup]" fails this slot, so a successful backup must log no
        // warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\[Backup\\]")));
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(backups().isEmpty());
        QTest::mouseClick(botaoLateral(janela, QStringLiteral("Sair")), Qt::LeftButton);
        QVERIFY(!janela.isVisible());
        const QStringList primeiro = backups();
        QCOMPARE(primeiro.size(), 1);
        // The backup name starts with "db-", the current two-digit day of month and a dash.
        QVERIFY(primeiro.first().startsWith(QStringLiteral("db-") + QDate::currentDate().toString(QStringLiteral("dd"))
                                            + QLatin1Char('-')));

        // Closing again the same day leaves one backup for the day.
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(janela.close());
        // A second close on the same day still leaves one file.
        QCOMPARE(backups().size(), 1);
    }

    void backupQueFalhaSoVaiAoLog()
    {
        Testes::CasaTemporaria casa;
        // A file where the backup folder should be makes the backup fail.
        QFile estorvo(DbLocal::pastaDeBackups());
        QVERIFY(estorvo.open(QIODevice::WriteOnly));
        estorvo.close();

        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // The failure must produce exactly this warning and nothing more visible: close still
        // succeeds and hides the window.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Backup\\] Não foi possível fazer o backup: .+")));
        QVERIFY(janela.close());
        QVERIFY(!janela.isVisible());
    }

    void atalhosSoNumaCopiaInstalada()
    {
#ifdef Q_OS_WIN
        QSKIP("the freedesktop launchers; on Windows the shortcuts come from PowerShell, checked through its command text");
#endif
        Testes::CasaTemporaria casa;
        // The Desktop folder is created so a desktop launcher has somewhere to go.
        QDir().mkpath(casa.home() + QStringLiteral("/Desktop"));
        {
            // Without the installer folder, building a window creates no files and leaves
            // atalho_criado unset; the "ausente" default coming back shows the key is absent.
            MainWindow janela;
        }
        QCOMPARE(casa.arquivos(), QStringList());
        QCOMPARE(CfgApp::valor(QStringLiteral("atalho_criado"), QStringLiteral("ausente")), QStringLiteral("ausente"));

        QVERIFY(QDir().mkpath(pastaInstalador()));
        {
            MainWindow janela;
        }
        // Paths relative to the temporary home: the menu entry, the icon and the desktop launcher.
        const QStringList criados{".local/share/applications/tarvela.desktop",
                                  ".local/share/icons/hicolor/64x64/apps/tarvela.png", "Desktop/tarvela.desktop"};
        QCOMPARE(casa.arquivos(), criados);
        QCOMPARE(CfgApp::valor(QStringLiteral("atalho_criado")), QStringLiteral("1"));

        // The next start leaves the user's choices alone.
        QFile::remove(casa.home() + QStringLiteral("/Desktop/tarvela.desktop"));
        {
            MainWindow janela;
        }
        // The launcher the user deleted is not recreated on the next start; the other two files
        // stay.
        QCOMPARE(casa.arquivos(), criados.mid(0, 2));
    }

    void versaoNovaNaBarraDeStatus()
    {
        Testes::CasaTemporaria casa;
        Testes::ComSiteFalso site(BrivelVersao::Tempos{0, 3600000, 20000});
        QVERIFY(site.pronto());
        // The fake site announces version 0.1.10 with a release note.
        site.publicar(QStringLiteral("tarvela"), QStringLiteral("0.1.10"), QStringLiteral("Relatório mais rápido."));

        MainWindow janela;
        // The button is a direct child of the status bar and stays hidden until the site announces
        // a version.
        auto *botao = janela.statusBar()->findChild<BrivelVersao::BotaoVersaoNova *>();
        QVERIFY(botao);
        QCOMPARE(botao->parentWidget(), janela.statusBar());
        // Quiet until the site announces something.
        QVERIFY(botao->isHidden());
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // The check runs after the window is shown and completes asynchronously, hence QTRY.
        QTRY_VERIFY(botao->isVisible());
        QCOMPARE(botao->text(), QStringLiteral("⬆ Versão 0.1.10 disponível"));
        QCOMPARE(botao->toolTip(),
                 QStringLiteral("Você está na versão 0.1.4.\nNovidades: Relatório mais rápido.\nClique para atualizar."));
        // The version request goes to this path on the fake site.
        QCOMPARE(site.ultimo().alvo, QByteArray("/baixar/tarvela/ultima-windows.json"));
        // At the right of the status bar, in its text colour.
        QVERIFY(botao->geometry().right() > janela.statusBar()->width() / 2);
        // The button sits in the right half of the bar, and its style sheet embeds the bar's text
        // colour name.
        QVERIFY(botao->styleSheet().contains(janela.statusBar()->palette().color(QPalette::WindowText).name()));

        // A theme with another text colour recolours it.
        const QString antes = botao->styleSheet();
        // Switching theme must rewrite the style sheet with the new text colour; the default theme
        // is put back at the end.
        janela.aplicarTema(QStringLiteral("grafite"), -1);
        QTRY_VERIFY(botao->styleSheet() != antes);
        QVERIFY(botao->styleSheet().contains(janela.statusBar()->palette().color(QPalette::WindowText).name()));
        janela.aplicarTema(Tema::temaPadrao(), -1);
    }

    void atualizarAgoraFechaAJanelaComBackup()
    {
        Testes::CasaTemporaria casa;
        Testes::ComSiteFalso site(BrivelVersao::Tempos{0, 3600000, 20000});
        QVERIFY(site.pronto());
        site.publicar(QStringLiteral("tarvela"), QStringLiteral("0.2.0"));
        // A fake updater is placed in the program folder for the update step to launch.
        QVERIFY(Testes::criarAtualizadorFalso(Testes::pastaDoPrograma()));

        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *botao = janela.statusBar()->findChild<BrivelVersao::BotaoVersaoNova *>();
        QTRY_VERIFY(botao->isVisible());
        QVERIFY(backups().isEmpty());

        // The confirmation modal is answered with "Atualizar agora".
        Testes::aoAbrirModal([](QWidget *pergunta) { Testes::botao(pergunta, QStringLiteral("Atualizar agora"))->click(); });
        // The click runs inside rodarAplicacao, whose returned value must be 0.
        QCOMPARE(Testes::rodarAplicacao([botao] { QTest::mouseClick(botao, Qt::LeftButton); }), 0);
        // Closed the normal way: the day's backup was made before the updater took over.
        QVERIFY(!janela.isVisible());
        // The window closed the normal way, so the day's backup exists.
        QCOMPARE(backups().size(), 1);
        // A non-empty marker file from the fake updater shows it actually ran; QTRY allows it to
        // finish after the window is gone.
        QTRY_VERIFY(QFileInfo(Testes::marcaDoAtualizadorFalso(Testes::pastaDoPrograma())).size() > 0);
    }
};

// QTEST_MAIN creates the application object and runs these private slots in declaration order,
// calling init before each one.
QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
