/*
 * Runs the real start-up path, Abertura::executar, inside the test process and watches what it
 * shows and in what order. It covers translation loading from a list of folders, the database
 * failure path, login, the idle lock, the shared file's password prompt, and an open-and-close
 * mode that makes a backup. JanelasMostradas records the class of every top-level window shown and
 * closes any main window on the next event-loop turn, so executar returns instead of waiting for a
 * user; Testes::aoAbrirModal answers each modal dialog from a lambda. Settings are planted by
 * opening the local database, saving and closing it before executar runs, and cleanup wipes the
 * data after each test. Global state a test changes, such as the credential store or an
 * environment variable, is reset before that test's checks.
 */
#include "abertura.h"
#include "acesso.h"
#include "login/auth_sistema.h"
#include "bloqueio_inatividade.h"
#include "arquivo/db_local.h"
#include "base/cofre.h"
#include "compartilhado/arquivo_compartilhado.h"
#include "dialogo_modal.h"
#include "pasta_programa.h"
#include "spc_consulta.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QTcpServer>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QSqlDatabase>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

namespace {

QString pastaDoQt()
{
    // Qt's own installed translation folder, used both as a source of catalogues to copy and as
    // the fallback folder.
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool copiar(const QString &nome, const QString &destino, const QString &novoNome = QString())
{
    // Copies a catalogue out of Qt's folder, renaming it when novoNome is given. QFile::copy fails
    // if the source is missing or the target already exists.
    return QFile::copy(pastaDoQt() + QLatin1Char('/') + nome,
                       destino + QLatin1Char('/') + (novoNome.isEmpty() ? nome : novoNome));
}

// A text that Qt's Portuguese catalogue really holds.
QString cancelar(const QTranslator &t)
{
    // Asks for a Qt string that the Portuguese catalogue holds; a null result means no catalogue
    // answered.
    return t.translate("QPlatformTheme", "Cancel");
}

// Records every top-level widget shown while it lives; a main window is closed at once so that
// a start-up that should have stopped cannot hang in the event loop.
class JanelasMostradas : public QObject
{
public:
    JanelasMostradas() { qApp->installEventFilter(this); }
    ~JanelasMostradas() override { qApp->removeEventFilter(this); }
    QStringList classes;
    std::function<void(QWidget *)> aoMostrarJanelaPrincipal;

protected:
    // Only Show events of top-level widgets are recorded, and returning false lets every event
    // carry on as usual.
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show && objeto->isWidgetType()) {
            auto *w = static_cast<QWidget *>(objeto);
            if (w->isWindow()) {
                classes << QString::fromLatin1(w->metaObject()->className());
                if (qobject_cast<QMainWindow *>(w)) {
                    // QPointer guards the deferred close in case the window is destroyed before
                    // the zero-delay timer fires.
                    QPointer<QWidget> janela(w);
                    // The hook runs while the window is being shown and before the close, so it
                    // sees start-up state at that moment.
                    if (aoMostrarJanelaPrincipal)
                        aoMostrarJanelaPrincipal(w);
                    QTimer::singleShot(0, qApp, [janela] {
                        if (janela)
                            janela->close();
                    });
                }
            }
        }
        return false;
    }
};

} // namespace

class TestAbertura : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        Testes::limparDados();
        // Every later expectation of "Cancelar" depends on Qt's Brazilian Portuguese catalogue
        // being installed and translating Cancel.
        QVERIFY2(QFile::exists(pastaDoQt() + "/qtbase_pt_BR.qm"), qPrintable(pastaDoQt()));
        QTranslator t;
        QVERIFY(t.load(pastaDoQt() + "/qtbase_pt_BR.qm"));
        QCOMPARE(cancelar(t), QString("Cancelar"));
    }
    void cleanup() { Testes::limparDados(); }

    void pastasNaOrdem()
    {
        // The program's own translations folder next to the executable is tried before Qt's.
        QCOMPARE(Abertura::pastasDeTraducao(),
                 (QStringList{QCoreApplication::applicationDirPath() + "/translations", pastaDoQt()}));
    }

    void traducoes_data()
    {
        QTest::addColumn<QStringList>("arquivos");    // copied from Qt's folder into the first one ("orig>novo" renames)
        QTest::addColumn<bool>("primeiraExiste");
        QTest::addColumn<int>("pastaEsperada");        // 0 the first folder, 1 Qt's
        QTest::addColumn<QString>("arquivoEsperado");

        // A missing or empty first folder falls back to Qt's folder and its qt_pt_BR.qm, while
        // qtbase alone in the first folder is enough.
        QTest::newRow("primeira inexistente") << QStringList{} << false << 1 << "qt_pt_BR.qm";
        QTest::newRow("primeira sem catalogo") << QStringList{} << true << 1 << "qt_pt_BR.qm";
        QTest::newRow("qtbase na primeira") << QStringList{"qtbase_pt_BR.qm"} << true << 0 << "qtbase_pt_BR.qm";
        QTest::newRow("qt e dependencias na primeira")
            << QStringList{"qt_pt_BR.qm", "qtbase_pt_BR.qm", "qtmultimedia_pt_BR.qm"} << true << 0 << "qt_pt_BR.qm";
        // qt_pt_BR.qm only points at the others: alone it does not load, and Qt's folder is next.
        QTest::newRow("qt sem dependencias") << QStringList{"qt_pt_BR.qm"} << true << 1 << "qt_pt_BR.qm";
        // A language-only name such as qtbase_pt.qm is accepted, but a pt_PT catalogue is not.
        QTest::newRow("so o idioma") << QStringList{"qtbase_pt_BR.qm>qtbase_pt.qm"} << true << 0 << "qtbase_pt.qm";
        QTest::newRow("outro idioma nao serve") << QStringList{"qt_pt_PT.qm"} << true << 1 << "qt_pt_BR.qm";
    }
    void traducoes()
    {
        QFETCH(QStringList, arquivos);
        QFETCH(bool, primeiraExiste);
        QFETCH(int, pastaEsperada);
        QFETCH(QString, arquivoEsperado);

        QTemporaryDir temporaria;
        QVERIFY(temporaria.isValid());
        const QString primeira = temporaria.filePath("translations");
        if (primeiraExiste)
            QVERIFY(QDir().mkpath(primeira));
        for (const QString &a : arquivos) {
            const QStringList partes = a.split('>');
            // partes.value(1) is empty when there is no '>', so the file keeps its own name.
            QVERIFY2(copiar(partes.at(0), primeira, partes.value(1)), qPrintable(a));
        }
        const QStringList pastas{primeira, pastaDoQt()};

        QTranslator tradutor;
        // carregarTraducoes returns the folder that worked. The translator's file path and a real
        // translation of Cancel confirm it loaded the expected file.
        const QString pasta = Abertura::carregarTraducoes(tradutor, pastas);
        QCOMPARE(pasta, pastas.at(pastaEsperada));
        QCOMPARE(QDir::cleanPath(tradutor.filePath()), QDir::cleanPath(pasta + "/" + arquivoEsperado));
        QVERIFY(!tradutor.isEmpty());
        QCOMPARE(cancelar(tradutor), QString("Cancelar"));
    }

    void semNenhumaPasta_data()
    {
        QTest::addColumn<QStringList>("pastas");
        QTest::newRow("lista vazia") << QStringList{};
        QTest::newRow("pastas inexistentes") << QStringList{"/nao/existe/translations", "/nem/esta"};
        QTest::newRow("pastas sem catalogo") << QStringList{QDir::tempPath(), QCoreApplication::applicationDirPath()};
    }
    void semNenhumaPasta()
    {
        QFETCH(QStringList, pastas);
        QTranslator tradutor;
        // With no usable folder the result is an empty string and the translator stays empty, so
        // Cancel has no translation.
        QVERIFY(Abertura::carregarTraducoes(tradutor, pastas).isEmpty());
        QVERIFY(tradutor.isEmpty());
        QVERIFY(tradutor.filePath().isEmpty());
        QVERIFY(cancelar(tradutor).isNull());
    }

    void bancoQueNaoAbre()
    {
        Testes::limparDados();
        // Resets the program description, so the later check proves executar itself set it before
        // the database step.
        ConsultaCredito::configurar(ConsultaCredito::Programa());
        // A file where the data folder should be: the database can be neither created nor opened.
        const QString db = Testes::pastaDoPrograma() + "/db";
        {
            // The scope closes the file before start-up tries to use the path as a folder.
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("não é uma pasta");
        }

        JanelasMostradas janelas;
        QString titulo, texto, traduzidoNaHora, estilo, localeNaHora;
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        QList<QAbstractButton *> botoes;
        bool semPai = false;
        // The handler records the box and the application state at the moment of the error, then
        // presses Ok so executar can finish.
        Testes::aoAbrirModal([&](QWidget *w) {
            auto *caixa = qobject_cast<QMessageBox *>(w);
            if (!caixa)
                return;
            semPai = caixa->parentWidget() == nullptr;
            titulo = caixa->windowTitle();
            texto = Testes::textoDaCaixa(caixa);
            icone = caixa->icon();
            botoes = caixa->buttons();
            // What start-up had already done by the time of the error.
            traduzidoNaHora = QCoreApplication::translate("QPlatformTheme", "Cancel");
            estilo = QApplication::style()->name();
            localeNaHora = QLocale().name();
            caixa->button(QMessageBox::Ok)->click();
        });

        const int codigo = Abertura::executar(*qApp);

        // Exit code 1 marks the database failure. The box has no parent because no main window
        // exists yet.
        QCOMPARE(codigo, 1);
        QCOMPARE(titulo, QString("Tarvela"));
        QVERIFY(semPai);
        QCOMPARE(icone, QMessageBox::Critical);
        QCOMPARE(botoes.size(), 1);
        const QString prefixo = QString::fromUtf8("Não foi possível abrir o banco de dados:\n\n");
        QVERIFY2(texto.startsWith(prefixo), qPrintable(texto));
        // Whatever follows the fixed prefix is the driver's own message.
        const QString erroDoDriver = texto.mid(prefixo.size());
        QVERIFY2(!erroDoDriver.trimmed().isEmpty(), qPrintable(texto));
        QVERIFY2(erroDoDriver.contains("unable to open database file"), qPrintable(erroDoDriver));
        {
            // The same failure, under the same catalogue, gives the same driver text.
            QTranslator tradutor;
            // Repeats the failed open under the same catalogue to show that the box quotes the
            // driver text unchanged.
            QVERIFY(!Abertura::carregarTraducoes(tradutor, Abertura::pastasDeTraducao()).isEmpty());
            qApp->installTranslator(&tradutor);
            QString esperado;
            QVERIFY(!DbLocal::inicializar(&esperado));
            qApp->removeTranslator(&tradutor);
            QCOMPARE(erroDoDriver, esperado);
        }

        // Only the error box appeared: no main window, no login.
        QCOMPARE(janelas.classes, QStringList{"QMessageBox"});
        // The steps before the database had run; the ones after it had not.
        QCOMPARE(QCoreApplication::applicationName(), QString("Tarvela"));
        QCOMPARE(QCoreApplication::organizationName(), QString("Brivel"));
        QCOMPARE(estilo.toLower(), QString("fusion"));
        QCOMPARE(localeNaHora, QString("pt_BR"));
        QCOMPARE(traduzidoNaHora, QString("Cancelar"));
        // The program description differs from the reset value, so it was configured before the
        // database step.
        QCOMPARE(ConsultaCredito::programa().nome, QString("Lumarca"));
        // The translator lived in executar only.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));

        Testes::limparDados();
        // limparDados must also remove the blocking file.
        QVERIFY(!QFile::exists(db));
    }

    void aberturaNormal()
    {
        Testes::limparDados();
        JanelasMostradas janelas;
        QString nomeNaHora, ondeNaHora, deQuemNaHora;
        bool bancoAberto = false;
        // Captured when the main window appears, proving the program description and the open
        // database were ready before the window.
        janelas.aoMostrarJanelaPrincipal = [&](QWidget *) {
            nomeNaHora = ConsultaCredito::programa().nome;
            ondeNaHora = ConsultaCredito::programa().ondeConfigurar;
            deQuemNaHora = ConsultaCredito::programa().deQuem;
            bancoAberto = QSqlDatabase::database().isOpen();
        };
        const int codigo = Abertura::executar(*qApp);
        QCOMPARE(codigo, 0);
        // Exactly one window, the main one, and no login, since limparDados left no credentials.
        QCOMPARE(janelas.classes.size(), 1);
        QCOMPARE(nomeNaHora, QString("Tarvela"));
        QCOMPARE(ondeNaHora, QString::fromUtf8("Configurações → SPC Brasil"));
        QCOMPARE(deQuemNaHora, QString("de quem consultou"));
        QVERIFY(bancoAberto);
        QVERIFY(QFile::exists(DbLocal::caminhoDb()));
        // Start-up also sets an application icon.
        QCOMPARE(QApplication::windowIcon().isNull(), false);
    }

    // With a login on, the opening asks for it; giving up ends with 0 and no window at all.
    void loginRecusadoNaoAbreNada()
    {
        Testes::limparDados();
        {
            QString erro;
            QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
            // Credentials are saved and the database closed, so executar finds a login to ask for
            // and opens the database itself.
            QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("1234")));
            Testes::fecharBanco();
        }
        // Resetting the access library's product proves executar configures it again before the
        // login dialog.
        BrivelAcesso::configurar(BrivelAcesso::Produto());
        JanelasMostradas janelas;
        QString titulo, nomeNaHora;
        Testes::aoAbrirModal([&](QWidget *d) {
            titulo = d->windowTitle();
            // The access library was wired before the login.
            nomeNaHora = BrivelAcesso::produto().nome;
            // Closing from the login dialog still returns 0, and LoginDialog is the only window
            // ever shown.
            Testes::botao(d, QStringLiteral("Fechar o Tarvela"))->click();
        });
        const int codigo = Abertura::executar(*qApp);
        QCOMPARE(codigo, 0);
        QCOMPARE(titulo, QStringLiteral("Entrar no Tarvela"));
        QCOMPARE(nomeNaHora, QStringLiteral("Tarvela"));
        QCOMPARE(janelas.classes, QStringList{"LoginDialog"});
    }

    // A good login opens the window; the lock is armed only after the window is visible, and
    // only when its setting is on.
    void loginAceitoArmaOBloqueioDepois_data()
    {
        QTest::addColumn<bool>("bloqueioLigado");
        QTest::newRow("bloqueio ligado") << true;
        QTest::newRow("bloqueio desligado") << false;
    }
    void loginAceitoArmaOBloqueioDepois()
    {
        QFETCH(bool, bloqueioLigado);
        Testes::limparDados();
        {
            QString erro;
            QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
            QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("1234")));
            AuthSistema::salvarBloqueio(bloqueioLigado, 3);
            Testes::fecharBanco();
        }
        // The lock's timer is found by object name on the singleton, so its state can be read at
        // each point.
        auto *temporizador = BrivelAcesso::BloqueioInatividade::instancia()->findChild<QTimer *>(
            QStringLiteral("temporizadorBloqueio"));
        JanelasMostradas janelas;
        bool armadoAoMostrar = true, armadoDepois = false;
        int intervalo = 0;
        janelas.aoMostrarJanelaPrincipal = [&](QWidget *janela) {
            // Read during the Show event, when the lock must not be armed yet.
            armadoAoMostrar = temporizador->isActive();
            // This zero-delay timer is queued before the filter's own close, so it reads the timer
            // after the show but while the window is still open.
            QTimer::singleShot(0, janela, [&] {
                armadoDepois = temporizador->isActive();
                intervalo = temporizador->interval();
            });
        };
        Testes::aoAbrirModal([&](QWidget *d) {
            d->findChild<QLineEdit *>(QStringLiteral("senha"))->setText(QStringLiteral("1234"));
            Testes::botao(d, QStringLiteral("Entrar"))->click();
        });
        const int codigo = Abertura::executar(*qApp);
        QCOMPARE(codigo, 0);
        QCOMPARE(janelas.classes, (QStringList{"LoginDialog", "MainWindow"}));
        QVERIFY(!armadoAoMostrar);
        QCOMPARE(armadoDepois, bloqueioLigado);
        // Both rows expect an interval of 180000, which is the saved 3 times 60 000, whether or
        // not the timer runs.
        QCOMPARE(intervalo, 180000);
        // The window is gone: nothing counts down any more.
        QVERIFY(!temporizador->isActive());
    }

    // With the login and the shared archive both on (and no credential store to give the archive's password), the
    // login comes first; a refused login never shows the database prompt. The prompt speaks Portuguese only, the
    // store's own error text included.
    void loginAntesDoArquivo_data()
    {
        QTest::addColumn<bool>("entra");
        QTest::newRow("login refused") << false;
        QTest::newRow("login accepted") << true;
    }
    void loginAntesDoArquivo()
    {
        QFETCH(bool, entra);
        Testes::limparDados();
        // Listening on port 0 takes a free port, and closing the server leaves a port where
        // nothing answers.
        QTcpServer fechado;
        QVERIFY(fechado.listen(QHostAddress::LocalHost, 0));
        const int porta = fechado.serverPort();
        fechado.close();
        {
            QString erro;
            QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
            QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("1234")));
            ArquivoConfiguracao::Configuracao c;
            c.ligado = true;
            c.servidor = QStringLiteral("127.0.0.1");
            c.porta = porta;
            // Sharing is turned on and pointed at that dead port.
            ArquivoConfiguracao::salvarConfiguracao(c);
            Testes::fecharBanco();
        }
        // The system's own store, which has no service to talk to here: it fails, with its own words.
        const Cofre::Armazem anterior = Cofre::armazemEmUso();
        // Switches to the system credential store under a test name, with a time limit of 5000;
        // both are reset right after executar.
        Cofre::usarArmazem(Cofre::armazemDoSistema(QStringLiteral("TarvelaTesteAbertura")));
        Cofre::definirTempoLimite(5000);
        JanelasMostradas janelas;
        QString pedido;
        Testes::aoAbrirModal([&](QWidget *d) {
            if (!entra) {
                Testes::botao(d, QStringLiteral("Fechar o Tarvela"))->click();
                return;
            }
            // A second handler registered inside the first answers the next modal, which is the
            // password prompt that follows a good login.
            Testes::aoAbrirModal([&](QWidget *senha) {
                if (auto *dialogo = qobject_cast<QInputDialog *>(senha))
                    pedido = dialogo->labelText();
                // Answers the prompt with its "Só este computador agora" button, so start-up goes
                // on to the main window.
                Testes::botao(senha, QStringLiteral("Só este computador agora"))->click();
            });
            d->findChild<QLineEdit *>(QStringLiteral("senha"))->setText(QStringLiteral("1234"));
            Testes::botao(d, QStringLiteral("Entrar"))->click();
        });
        const int codigo = Abertura::executar(*qApp);
        Cofre::usarArmazem(anterior);
        Cofre::definirTempoLimite(10000);
        // Resets the shared file's configuration so its state does not reach later tests.
        ArquivoCompartilhado::reconfigurar(ArquivoConfiguracao::Configuracao());
        QCOMPARE(codigo, 0);
        if (!entra) {
            QCOMPARE(janelas.classes, QStringList{"LoginDialog"});
            return;
        }
        // The login comes first and the password prompt comes before the main window.
        QCOMPARE(janelas.classes, (QStringList{"LoginDialog", "QInputDialog", "MainWindow"}));
        QVERIFY2(pedido.startsWith(QStringLiteral("O cofre de senhas do sistema")), qPrintable(pedido));
        // These substrings catch "Error"/"error" and "Unknown"/"unknown", so the store's failure
        // must reach the user in Portuguese.
        QVERIFY2(!pedido.contains(QStringLiteral("rror")) && !pedido.contains(QStringLiteral("nknown")), qPrintable(pedido));
        QVERIFY(pedido.contains(QStringLiteral("Senha do usuário \"tarvela\" no servidor \"127.0.0.1\":")));
    }

    // TARVELA_ABRIR_E_FECHAR: the main window is shown, then closed the usual way, which makes the backup.
    void abrirEFechar()
    {
        Testes::limparDados();
        // Set only for this test and unset right after executar, before any check can return
        // early.
        qputenv("TARVELA_ABRIR_E_FECHAR", "1");
        int mostradas = 0;
        bool visivelAoMostrar = false;
        struct Observador : QObject {
            int *mostradas;
            bool *visivel;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                // Counts Show events of main windows; the window must already be visible when the
                // event arrives.
                if (e->type() == QEvent::Show && qobject_cast<QMainWindow *>(o)) {
                    ++*mostradas;
                    *visivel = static_cast<QWidget *>(o)->isVisible();
                }
                return false;
            }
        } observador;
        observador.mostradas = &mostradas;
        observador.visivel = &visivelAoMostrar;
        qApp->installEventFilter(&observador);
        const int codigo = Abertura::executar(*qApp);
        qApp->removeEventFilter(&observador);
        qunsetenv("TARVELA_ABRIR_E_FECHAR");
        QCOMPARE(codigo, 0);
        QCOMPARE(mostradas, 1);
        QVERIFY(visivelAoMostrar);
        // Closing the usual way writes exactly one backup file named db-*.db.
        QCOMPARE(QDir(DbLocal::pastaDeBackups()).entryList({"db-*.db"}, QDir::Files).size(), 1);
    }
};

QTEST_MAIN(TestAbertura)
#include "test_abertura.moc"
