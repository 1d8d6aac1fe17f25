// Start-up with a large archive against an empty one, each run a fresh process of its own: the time from
// main() to the main window painted, the peak memory, and the history's first show in that process against
// the bare list query in the same process.
// Usage: bench_inicio [N]   (N consultations, default 100000)
#include "arquivo_realista.h"
#include "medicao.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "mainwindow.h"
#include "spc_consulta.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QWindow>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include <cstdio>
#include <cstring>

namespace {

// Number of rounds. Each round starts five child processes: start-up and history on each of the
// two archives, plus one history run on the full archive with the floor. Seven rounds therefore
// make 35 children.
const int kVezes = 7;

// Converts elapsed nanoseconds to milliseconds; for example, 2 500 000 ns gives 2.5.
double ms(const QElapsedTimer &t)
{
    return t.nsecsElapsed() / 1e6;
}

// Times the list query alone on the default connection inside the child, as the floor for the
// history's first show in the same process.
double selecaoCrua()
{
    QElapsedTimer t;
    t.start();
    Medicao::selecao(QSqlDatabase::database(), Consultas::sqlResumos(false));
    return ms(t);
}

// One run of the program: start-up as the program does it, then what `modo` asks.
int filho(const QElapsedTimer &desdeOMain, QApplication &app, const QString &modo)
{
    // Same names and test mode as the parent, so the child sees the settings the parent cleared
    // and not a real user's.
    QCoreApplication::setOrganizationName(QStringLiteral("Brivel"));
    QCoreApplication::setApplicationName(QStringLiteral("TarvelaBench"));
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    QString erro;
    // Opens the archive in the folder named "db", which the parent renamed from db-vazio or
    // db-cheio just before starting this child.
    if (!DbLocal::inicializar(&erro)) {
        std::fprintf(stderr, "banco: %s\n", qPrintable(erro));
        return 1;
    }
    ConsultaCredito::Programa programa;
    programa.nome = QStringLiteral("Tarvela");
    ConsultaCredito::configurar(programa);

    MainWindow janela;
    janela.show();
    Medicao::esperarPintada(&janela);
    // Measured from main()'s first line, so the time includes building QApplication; rodar reads
    // this "name: value" line back.
    std::printf("inicio: %.2f\n", ms(desdeOMain));

    if (modo.startsWith(QLatin1String("historico"))) {
        // In the plain "historico" mode piso stays 0, and the test below leaves its line out.
        double piso = 0;
        if (modo == QLatin1String("historico-piso-antes"))
            piso = selecaoCrua();
        QElapsedTimer t;
        t.start();
        // The timer covers switching to page 1 and the events that switch queues, its painting
        // among them.
        janela.mostrarTela(1);
        QCoreApplication::processEvents();
        std::printf("historico: %.2f\n", ms(t));
        if (modo == QLatin1String("historico-piso-depois"))
            piso = selecaoCrua();
        if (piso > 0)
            std::printf("piso: %.2f\n", piso);
        // A missing "telas" or a different page makes the child exit with 1, which rodar reports
        // and then drops.
        auto *telas = janela.findChild<QStackedWidget *>(QStringLiteral("telas"));
        if (!telas || telas->currentIndex() != 1)
            return 1;
    }
#ifdef Q_OS_UNIX
    // Peak memory is read the POSIX way; elsewhere the figure is left out.
    struct rusage uso {};
    // ru_maxrss is the peak resident size; on Linux it is in kilobytes, and main divides it by
    // 1024 to get MB.
    getrusage(RUSAGE_SELF, &uso);
    std::printf("memoria: %ld\n", uso.ru_maxrss);
#endif
    std::fflush(stdout);
    // app is built in main and must outlive this work; nothing here calls it.
    Q_UNUSED(app);
    return 0;
}

// Archive folders live beside the executable; for example, "db-cheio" sits next to the binary.
QString pastaDoBanco(const QString &nome)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + nome;
}

// Builds an empty archive and one holding n consultations, both through the same initialisation,
// and parks them as db-vazio and db-cheio. "db" is left free for rodar.
bool prepararArquivos(int n)
{
    // Clears what an interrupted run left behind, so the renames below never meet an existing
    // folder.
    for (const char *nome : {"db", "db-vazio", "db-cheio"})
        QDir(pastaDoBanco(QString::fromLatin1(nome))).removeRecursively();
    if (!DbLocal::inicializar())
        return false;
    // The connection is closed before each rename, so the folder can move and the next inicializar
    // opens a new, empty "db".
    Medicao::fecharBanco();
    if (!QDir().rename(pastaDoBanco(QStringLiteral("db")), pastaDoBanco(QStringLiteral("db-vazio"))))
        return false;
    if (!DbLocal::inicializar())
        return false;
    ArquivoRealista::Resumo resumo;
    if (!ArquivoRealista::encher(n, 20240305, &resumo))
        return false;
    Medicao::fecharBanco();
    std::printf("linhas: %d rows\n", resumo.linhas);
    std::printf("resposta_guardada: %.0f bytes\n", resumo.bytesPorResposta);
    std::printf("banco: %.1f MB\n", resumo.megabytesDoBanco);
    std::fflush(stdout);
    return QDir().rename(pastaDoBanco(QStringLiteral("db")), pastaDoBanco(QStringLiteral("db-cheio")));
}

// Runs one child on one archive; its "name: value" lines.
QMap<QString, double> rodar(const QString &arquivo, const QString &modo)
{
    // Any failed rename returns an empty map, and every value then read from it becomes 0.
    QMap<QString, double> valores;
    if (!QDir().rename(pastaDoBanco(arquivo), pastaDoBanco(QStringLiteral("db"))))
        return valores;
    QProcess p;
    // The child is this same executable with "--filho" and the mode, and it is given up to 120 s.
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--filho"), modo});
    p.waitForFinished(120000);
    // Renamed back whatever the child's outcome, so the next run finds the archive under its own
    // name.
    QDir().rename(pastaDoBanco(QStringLiteral("db")), pastaDoBanco(arquivo));
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s em %s: saída %d\n%s", qPrintable(modo), qPrintable(arquivo), p.exitCode(),
                     p.readAllStandardError().constData());
        return valores;
    }
    // For example, "inicio: 812.34" gives key "inicio" with 812.34. Lines without a colon, or
    // starting with one, are skipped.
    for (const QByteArray &linha : p.readAllStandardOutput().split('\n')) {
        const int dois = linha.indexOf(':');
        if (dois > 0)
            valores.insert(QString::fromLatin1(linha.left(dois)), linha.mid(dois + 1).trimmed().toDouble());
    }
    return valores;
}

} // namespace

int main(int argc, char *argv[])
{
    // Started before anything else, so the child's "inicio" counts from the very start of the
    // process.
    QElapsedTimer desdeOMain;
    desdeOMain.start();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--filho") == 0)
        return filho(desdeOMain, app, QString::fromLatin1(argv[2]));

    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;
    // A count of zero or less, or a failed preparation, prints the usage line and exits with 2.
    if (n <= 0 || !prepararArquivos(n)) {
        std::fprintf(stderr, "uso: %s [N]\n", argv[0]);
        return 2;
    }
    // Remembered column widths would make the runs differ; each run after the first finds them, as a user would.
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Brivel"));
        QCoreApplication::setApplicationName(QStringLiteral("TarvelaBench"));
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
    }

    QMap<QString, QList<double>> medidas;
    const QStringList arquivos{QStringLiteral("db-vazio"), QStringLiteral("db-cheio")};
    for (int i = 0; i < kVezes; ++i) {
        // In turns, the empty archive first or last, so a busy moment weighs on both alike.
        for (int k = 0; k < 2; ++k) {
            // (i + k) % 2 makes even rounds run the empty archive first and odd rounds run the
            // full one first.
            const QString arquivo = arquivos.at((i + k) % 2);
            const QString qual = arquivo == QLatin1String("db-vazio") ? QStringLiteral("vazio") : QStringLiteral("cheio");
            const QMap<QString, double> inicio = rodar(arquivo, QStringLiteral("inicio"));
            medidas[QStringLiteral("inicio_") + qual] << inicio.value(QStringLiteral("inicio"));
            // Kilobytes from the child become MB.
            medidas[QStringLiteral("memoria_inicio_") + qual] << inicio.value(QStringLiteral("memoria")) / 1024.0;
            const QMap<QString, double> historico = rodar(arquivo, QStringLiteral("historico"));
            medidas[QStringLiteral("memoria_historico_") + qual] << historico.value(QStringLiteral("memoria")) / 1024.0;
            medidas[QStringLiteral("historico_") + qual] << historico.value(QStringLiteral("historico"));
        }
        // Odd rounds take the floor before the history and even rounds after it: three and four
        // times over seven rounds, so a warmed cache favours neither side.
        const QMap<QString, double> comPiso =
            rodar(QStringLiteral("db-cheio"), i % 2 ? QStringLiteral("historico-piso-antes")
                                                     : QStringLiteral("historico-piso-depois"));
        medidas[QStringLiteral("historico_primeira")] << comPiso.value(QStringLiteral("historico"));
        medidas[QStringLiteral("piso")] << comPiso.value(QStringLiteral("piso"));
    }

    auto m = [&medidas](const char *chave) { return ArquivoRealista::mediana(medidas.value(QString::fromLatin1(chave))); };
    std::printf("inicio_vazio: %.1f ms\n", m("inicio_vazio"));
    std::printf("inicio_%d: %.1f ms\n", n, m("inicio_cheio"));
    std::printf("inicio_ratio: %.2fx\n", m("inicio_cheio") / m("inicio_vazio"));
    std::printf("memoria_inicio_vazio: %.1f MB\n", m("memoria_inicio_vazio"));
    std::printf("memoria_inicio_%d: %.1f MB\n", n, m("memoria_inicio_cheio"));
    std::printf("memoria_inicio_ratio: %.2fx\n", m("memoria_inicio_cheio") / m("memoria_inicio_vazio"));
    std::printf("memoria_historico_vazio: %.1f MB\n", m("memoria_historico_vazio"));
    std::printf("memoria_historico_%d: %.1f MB\n", n, m("memoria_historico_cheio"));
    std::printf("memoria_historico_ratio: %.2fx\n", m("memoria_historico_cheio") / m("memoria_inicio_vazio"));
    std::printf("historico_primeira_vazio: %.1f ms\n", m("historico_vazio"));
    std::printf("historico_primeira_processo_novo_%d: %.1f ms\n", n, m("historico_primeira"));
    std::printf("select_lista_processo_novo_%d: %.1f ms\n", n, m("piso"));
    // Both figures come from fresh processes on the full archive: the first show against the bare
    // query it rests on.
    std::printf("historico_primeira_processo_novo_ratio: %.2fx\n", m("historico_primeira") / m("piso"));

    // Only the two parked archives remain at this point; each rodar put "db" back.
    for (const char *nome : {"db-vazio", "db-cheio"})
        QDir(pastaDoBanco(QString::fromLatin1(nome))).removeRecursively();
    return 0;
}
