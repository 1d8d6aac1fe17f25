#include "ambiente_usuario.h"
#include "cfg_app.h"
#include "configuracoes_view.h"
#include "consultar_view.h"
#include "consultas.h"
#include "consultas_de_teste.h"
#include "consultas_lista.h"
#include "db_local.h"
#include "dialogo_modal.h"
#include "historico_view.h"
#include "mainwindow.h"
#include "pasta_programa.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace {

QPushButton *botaoLateral(MainWindow &janela, const QString &texto)
{
    auto *painel = janela.findChild<QWidget *>(QStringLiteral("painelLateral"));
    return painel ? qobject_cast<QPushButton *>(Testes::botao(painel, texto)) : nullptr;
}

QStringList backups()
{
    return QDir(DbLocal::pastaDeBackups()).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
}

qint64 gravarConsulta(const QString &nome, const QString &quando)
{
    return Testes::gravarConsulta(Testes::consultaDeTeste(nome, QStringLiteral("12345678909"), quando));
}

QString pastaInstalador()
{
    return Testes::pastaDoPrograma() + QStringLiteral("/instalador");
}

// Texts of the side panel's widgets, top to bottom, as the user sees them.
QStringList ordemDoPainel(MainWindow &janela)
{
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

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Testes::limparDados();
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
        QCOMPARE(janela.size(), QSize(1000, 680));
        auto *painel = janela.findChild<QWidget *>(QStringLiteral("painelLateral"));
        QVERIFY(painel);
        QCOMPARE(painel->width(), 200);
        QCOMPARE(ordemDoPainel(janela),
                 (QStringList{"<b style='font-size:20px'>Tarvela</b><br><span style='font-size:11px'>por Brivel</span>",
                              "Consultar", "Histórico", "Configurações", "Sobre", "Sair"}));
        // The help and exit buttons sit at the bottom of the panel.
        QVERIFY(botaoLateral(janela, QStringLiteral("Sair"))->geometry().bottom() > painel->height() - 30);

        auto *telas = janela.findChild<QStackedWidget *>(QStringLiteral("telas"));
        QCOMPARE(telas->count(), 3);
        QVERIFY(qobject_cast<ConsultarView *>(telas->widget(0)));
        QVERIFY(qobject_cast<HistoricoView *>(telas->widget(1)));
        QVERIFY(qobject_cast<ConfiguracoesView *>(telas->widget(2)));
        QCOMPARE(telas->currentIndex(), 0);

        QPushButton *consultar = botaoLateral(janela, QStringLiteral("Consultar"));
        QPushButton *historico = botaoLateral(janela, QStringLiteral("Histórico"));
        QVERIFY(consultar->isCheckable() && consultar->isChecked());
        QCOMPARE(consultar->group()->id(consultar), 0);
        QCOMPARE(historico->group()->id(historico), 1);
        QVERIFY(consultar->group()->exclusive());
        QVERIFY(!botaoLateral(janela, QStringLiteral("Sobre"))->group());
        QVERIFY(!botaoLateral(janela, QStringLiteral("Sair"))->group());
        for (const QString &t : QStringList{"Consultar", "Histórico", "Configurações", "Sobre", "Sair"})
            QCOMPARE(botaoLateral(janela, t)->minimumHeight(), 34);

        // Nothing configured yet: the consult screen offers the way to the settings screen.
        auto *configurar = janela.findChild<QPushButton *>(QStringLiteral("botaoConfigurar"));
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
        QTest::mouseClick(historico, Qt::LeftButton);
        QVERIFY(historico->isChecked());
        QTest::mouseClick(consultar, Qt::LeftButton);
        QVERIFY(qobject_cast<ConsultarView *>(telas->currentWidget()));
        QVERIFY(consultar->isChecked() && !historico->isChecked());

        janela.mostrarTela(1);
        QCOMPARE(telas->currentIndex(), 1);
        QVERIFY(historico->isChecked());

        // A further screen is one call: its button goes under the others, above "Sobre".
        auto *outra = new QLabel(QStringLiteral("outra"));
        const int indice = janela.adicionarTela(QStringLiteral("Outra"), outra);
        QCOMPARE(indice, 3);
        QTRY_COMPARE(ordemDoPainel(janela).mid(1),
                     (QStringList{"Consultar", "Histórico", "Configurações", "Outra", "Sobre", "Sair"}));
        QTest::mouseClick(botaoLateral(janela, QStringLiteral("Outra")), Qt::LeftButton);
        QCOMPARE(telas->currentWidget(), outra);
        QVERIFY(!historico->isChecked());
    }

    // Start-up shows the window without reading the history; the first visit reads it once.
    void inicioNaoLeOHistorico()
    {
        Testes::CasaTemporaria casa;
        for (int i = 0; i < 3; ++i)
            QVERIFY(gravarConsulta(QStringLiteral("Pessoa %1").arg(i), QStringLiteral("2024-03-0%1 14:07:00").arg(i + 1)) > 0);
        const int leituras = Consultas::leiturasDaLista();
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QCoreApplication::processEvents();
        QCOMPARE(Consultas::leiturasDaLista(), leituras);
        auto *tabela = janela.findChild<HistoricoView *>()->findChild<QTableView *>(QStringLiteral("tabela"));
        QCOMPARE(tabela->model()->rowCount(), 0);

        QTest::mouseClick(botaoLateral(janela, QStringLiteral("Histórico")), Qt::LeftButton);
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
            tabela->horizontalHeader()->setSortIndicator(coluna, Qt::SortOrder(sentido));
            QTest::mouseClick(botaoLateral(janela, QStringLiteral("Consultar")), Qt::LeftButton);
        }

        const qint64 id = gravarConsulta(nome, QStringLiteral("2024-03-05 14:07:00"));
        Q_EMIT janela.findChild<ConsultarView *>()->consultaGravada();
        QTest::mouseClick(botaoLateral(janela, QStringLiteral("Histórico")), Qt::LeftButton);
        QCOMPARE(tabela->model()->rowCount(), 4);
        QCOMPARE(tabela->model()->index(linha, 0).data(Qt::UserRole).toLongLong(), id);
        QCOMPARE(tabela->model()->index(linha, 1).data().toString(), nome);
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
        Testes::aoAbrirModal([&](QWidget *dialogo) {
            titulo = dialogo->windowTitle();
            pai = dialogo->parentWidget();
            Testes::botao(dialogo, QStringLiteral("Fechar"))->click();
        });
        QTest::mouseClick(botaoLateral(janela, QStringLiteral("Sobre")), Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Sobre o Tarvela"));
        QCOMPARE(pai, &janela);
        QVERIFY(janela.isVisible());
        QVERIFY(backups().isEmpty());
    }

    void fecharFazOBackupDoDia()
    {
        Testes::CasaTemporaria casa;
        QTest::failOnWarning(QRegularExpression(QStringLiteral("\\[Backup\\]")));
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(backups().isEmpty());
        QTest::mouseClick(botaoLateral(janela, QStringLiteral("Sair")), Qt::LeftButton);
        QVERIFY(!janela.isVisible());
        const QStringList primeiro = backups();
        QCOMPARE(primeiro.size(), 1);
        QVERIFY(primeiro.first().startsWith(QStringLiteral("db-") + QDate::currentDate().toString(QStringLiteral("dd"))
                                            + QLatin1Char('-')));

        // Closing again the same day leaves one backup for the day.
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(janela.close());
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
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^\\[Backup\\] Não foi possível fazer o backup: .+")));
        QVERIFY(janela.close());
        QVERIFY(!janela.isVisible());
    }

    void atalhosSoNumaCopiaInstalada()
    {
        Testes::CasaTemporaria casa;
        QDir().mkpath(casa.home() + QStringLiteral("/Desktop"));
        {
            MainWindow janela;
        }
        QCOMPARE(casa.arquivos(), QStringList());
        QCOMPARE(CfgApp::valor(QStringLiteral("atalho_criado"), QStringLiteral("ausente")), QStringLiteral("ausente"));

        QVERIFY(QDir().mkpath(pastaInstalador()));
        {
            MainWindow janela;
        }
        const QStringList criados{".local/share/applications/Tarvela.desktop",
                                  ".local/share/icons/hicolor/64x64/apps/tarvela.png", "Desktop/Tarvela.desktop"};
        QCOMPARE(casa.arquivos(), criados);
        QCOMPARE(CfgApp::valor(QStringLiteral("atalho_criado")), QStringLiteral("1"));

        // The next start leaves the user's choices alone.
        QFile::remove(casa.home() + QStringLiteral("/Desktop/Tarvela.desktop"));
        {
            MainWindow janela;
        }
        QCOMPARE(casa.arquivos(), criados.mid(0, 2));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
