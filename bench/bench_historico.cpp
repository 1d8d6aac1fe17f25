// How fast the history screen reloads: full table, a narrowing keystroke and a re-sort,
// against the bare archive query of the same run.
#include "consultas.h"
#include "db_local.h"
#include "historico_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTableWidget>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double mediana(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

double medirMs(int vezes, const std::function<void()> &antes, const std::function<void()> &acao)
{
    QList<double> tempos;
    for (int i = 0; i < vezes; ++i) {
        antes();
        QElapsedTimer t;
        t.start();
        acao();
        tempos << t.nsecsElapsed() / 1e6;
    }
    return mediana(tempos);
}

void encher(int n)
{
    static const char *const nomes[] = {"Maria", "José", "Ana", "João", "Antônio", "Francisca", "Carlos", "Paulo",
                                        "Adriana", "Lucas", "Juliana", "Márcia", "Ângela", "Luís", "Fernanda", "Éder"};
    static const char *const sobrenomes[] = {"Silva", "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira", "Alves",
                                             "Pereira", "Lima", "Gomes", "Costa", "Ribeiro", "Martins", "Araújo"};
    QRandomGenerator gerador(7);
    QSqlDatabase::database().transaction();
    for (int i = 0; i < n; ++i) {
        ConsultaCredito::Consulta c;
        c.nome = QString::fromUtf8(nomes[gerador.bounded(16)]) + QLatin1Char(' ')
            + QString::fromUtf8(sobrenomes[gerador.bounded(14)]) + QLatin1Char(' ')
            + QString::fromUtf8(sobrenomes[gerador.bounded(14)]);
        if (i % 3 == 0)
            c.nome = c.nome.toUpper();
        const bool empresa = i % 5 == 0;
        c.tipo = empresa ? QStringLiteral("J") : QStringLiteral("F");
        c.documento = QString::number(10000000000LL + gerador.bounded(89999999) * 1000LL + i % 1000)
                          .rightJustified(empresa ? 14 : 11, QLatin1Char('0'));
        c.produto = empresa ? QStringLiteral("644") : QStringLiteral("643");
        c.ambiente = i % 10 == 0 ? QStringLiteral("treinamento") : QStringLiteral("producao");
        c.protocolo = QStringLiteral("%1-%2").arg(100000 + i).arg(i % 10);
        c.restricao = gerador.bounded(4) == 0;
        c.consultadoEm = QDateTime(QDate(2020, 1, 1), QTime(8, 0))
                             .addSecs(qint64(i) * 600 + gerador.bounded(300))
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The answer is not read by the screen; a small one keeps the fill quick.
        Consultas::gravar(c, QByteArrayLiteral("{}"));
    }
    QSqlDatabase::database().commit();
}

void medir(int n)
{
    const QString dados = QCoreApplication::applicationDirPath();
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QDir(dados + QStringLiteral("/db")).removeRecursively();
    DbLocal::inicializar();
    encher(n);

    const int vezes = 7;
    const char *busca = "rodrigues pereira";
    const double bruto = medirMs(vezes, [] {}, [] { Consultas::lista(QString()); });
    const double brutoBusca = medirMs(vezes, [] {}, [busca] { Consultas::lista(QString::fromUtf8(busca)); });

    HistoricoView tela;
    auto *tabela = tela.findChild<QTableWidget *>(QStringLiteral("tabela"));
    auto *campo = tela.findChild<QLineEdit *>(QStringLiteral("busca"));
    const double cheia = medirMs(vezes, [] {}, [&tela] { tela.carregar(); });
    const double estreita = medirMs(vezes, [campo] { campo->blockSignals(true); campo->clear(); campo->blockSignals(false); },
                                    [campo, busca] { campo->setText(QString::fromUtf8(busca)); });
    const int linhasEstreitas = tabela->rowCount();
    campo->clear();
    const double porNome = medirMs(vezes, [&tela] { tela.carregar(); },
                                   [tabela] { tabela->sortItems(1, Qt::AscendingOrder); });
    tabela->sortItems(0, Qt::DescendingOrder);

    std::printf("lista_todos_%d: %.1f ms\n", n, bruto);
    std::printf("carregar_todos_%d: %.1f ms\n", n, cheia);
    std::printf("carregar_todos_%d_ratio: %.2fx\n", n, cheia / bruto);
    std::printf("lista_busca_%d: %.1f ms\n", n, brutoBusca);
    std::printf("carregar_busca_%d: %.1f ms (%d rows)\n", n, estreita, linhasEstreitas);
    std::printf("carregar_busca_%d_ratio: %.2fx\n", n, estreita / brutoBusca);
    std::printf("ordenar_nome_%d: %.1f ms\n", n, porNome);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brivel"));
    QCoreApplication::setApplicationName(QStringLiteral("TarvelaBench"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QStandardPaths::setTestModeEnabled(true);

    // One size can be given to look at it alone (for a profiler).
    if (argc > 1) {
        medir(QString::fromLatin1(argv[1]).toInt());
    } else {
        medir(10000);
        medir(100000);
    }

#ifdef Q_OS_UNIX
    struct rusage uso {};
    getrusage(RUSAGE_SELF, &uso);
    std::printf("memoria_pico: %.1f MB\n", uso.ru_maxrss / 1024.0);
#endif
    return 0;
}
