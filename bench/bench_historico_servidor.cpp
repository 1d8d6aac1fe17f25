// The history on the shared archive (a PostgreSQL server on this computer) against the same on the local file, in
// one run: the first show and a narrowing keystroke, alternating the two sources. Also the time to send a counter's
// whole archive to the server, and the bare list query on each.
// Usage: bench_historico_servidor [N]   (N consultations, default 100000). The server is the one in
// TARVELA_TESTE_PG when set (scripts/pg-teste.sh), otherwise one of its own, started and removed here.
#include "compartilhado/arquivo_compartilhado.h"
#include "arquivo_de_teste.h"
#include "arquivo_realista.h"
#include "medicao.h"
#include "cofre_de_teste.h"
#include "arquivo/consultas.h"
#include "compartilhado/consultas_servidor.h"
#include "arquivo/db_local.h"
#include "compartilhado/fila_de_envio.h"
#include "historico/historico_view.h"
#include "servidor_postgres.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QSettings>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

const int kVezes = 7;

using Medicao::cpuMs;

struct Medida {
    QList<double> relogio, cpu;
    void medir(const std::function<void()> &f)
    {
        const double c = cpuMs();
        QElapsedTimer t;
        t.start();
        f();
        relogio << t.nsecsElapsed() / 1e6;
        cpu << cpuMs() - c;
    }
    double ms() const { return ArquivoRealista::mediana(relogio); }
    double cpuMediana() const { return ArquivoRealista::mediana(cpu); }
};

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
    QSettings().clear();
    const int n = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 100000;

    Testes::ServidorPostgres servidor;
    QString motivo;
    if (!servidor.usarOCompartilhado(&motivo) && !servidor.iniciarProprio(&motivo)) {
        std::fprintf(stderr, "servidor: %s\n", qPrintable(motivo));
        return 1;
    }
    Testes::CofreDeTeste cofre;

    // The local file, as bench_historico fills it.
    ArquivoRealista::apagarBanco();
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        std::fprintf(stderr, "banco: %s\n", qPrintable(erro));
        return 1;
    }
    ArquivoRealista::Resumo arquivo;
    if (!ArquivoRealista::encher(n, 20240305, &arquivo))
        return 1;
    std::printf("linhas_%d: %d rows\n", n, arquivo.linhas);
    std::printf("banco_%d: %.1f MB\n", n, arquivo.megabytesDoBanco);
    std::fflush(stdout);

    // The same consultations sent to the server, as a counter's first connection does.
    const Testes::ArquivoDeTeste a = Testes::novoArquivo(servidor, QStringLiteral("bench"));
    if (!Testes::ligarNesteProcesso(a, cofre)) {
        std::fprintf(stderr, "conexão: %s\n", qPrintable(ArquivoCompartilhado::motivo()));
        return 1;
    }
    FilaDeEnvio::incluirTodas(QStringLiteral("bench"));
    QElapsedTimer envio;
    envio.start();
    const EnvioArquivo::Resultado r = ArquivoCompartilhado::enviarEsperando();
    const double segundosDeEnvio = envio.nsecsElapsed() / 1e9;
    if (!r.ok || r.enviadas != n) {
        std::fprintf(stderr, "envio: %d de %d (%s)\n", r.enviadas, n, qPrintable(r.erro));
        return 1;
    }
    std::printf("envio_%d: %.1f s\n", n, segundosDeEnvio);
    std::printf("envio_%d_por_consulta: %.2f ms\n", n, segundosDeEnvio * 1e3 / n);
    // What the server's autovacuum does soon after such a load: the list then reads its index alone.
    servidor.executar(QStringLiteral("VACUUM ANALYZE consultas"), a.config.banco);
    std::printf("servidor_%d: %.1f MB\n", n,
                servidor.valor(QStringLiteral("SELECT pg_database_size(current_database())"), a.config.banco).toDouble()
                    / 1048576.0);
    std::fflush(stdout);

    const auto usarServidor = [&a](bool sim) {
        if (sim) {
            ArquivoCompartilhado::reconfigurar(a.config);
            ArquivoCompartilhado::conectar();
        } else {
            ArquivoCompartilhado::reconfigurar(ArquivoConfiguracao::Configuracao());
        }
    };

    // The bare list query on each, alternating.
    Medida bareLocal, bareServidor;
    for (int i = 0; i < kVezes; ++i) {
        usarServidor(true);
        bareServidor.medir([] {
            Medicao::selecao(ArquivoCompartilhado::servidor(), ConsultasServidor::sqlResumos(false));
        });
        usarServidor(false);
        bareLocal.medir([] { Medicao::selecao(QSqlDatabase::database(), Consultas::sqlResumos(false)); });
    }
    std::printf("select_lista_local_%d: %.1f ms\n", n, bareLocal.ms());
    std::printf("select_lista_servidor_%d: %.1f ms\n", n, bareServidor.ms());

    // First show, as in the main window: a screen that read nothing becomes the current page and is painted.
    QStackedWidget janela;
    janela.resize(1000, 640);
    janela.addWidget(new QWidget);
    janela.show();
    Medicao::esperarPintada(&janela);
    Medida primeiraLocal, primeiraServidor, teclaLocal, teclaServidor;
    const QString texto = QStringLiteral("rodrigues pereira");
    int linhas[2] = {0, 0};
    int achadas[2] = {0, 0};
    for (int i = 0; i < kVezes; ++i) {
        for (const bool doServidor : {true, false}) {
            usarServidor(doServidor);
            auto *tela = new HistoricoView;
            janela.addWidget(tela);
            QCoreApplication::processEvents();
            (doServidor ? primeiraServidor : primeiraLocal).medir([&] {
                janela.setCurrentWidget(tela);
                QCoreApplication::processEvents();
            });
            auto *tabela = tela->findChild<QTableView *>(QStringLiteral("tabela"));
            linhas[doServidor] = tabela->model()->rowCount();
            auto *campo = tela->findChild<QLineEdit *>(QStringLiteral("busca"));
            campo->setText(texto.chopped(1));
            QCoreApplication::processEvents();
            (doServidor ? teclaServidor : teclaLocal).medir([&] {
                campo->setText(texto);
                QCoreApplication::processEvents();
            });
            achadas[doServidor] = tabela->model()->rowCount();
            janela.setCurrentIndex(0);
            delete tela;
        }
    }
    if (linhas[0] != n || linhas[1] != n || achadas[0] != achadas[1])
        std::fprintf(stderr, "as fontes mostraram %d/%d linhas e acharam %d/%d\n", linhas[0], linhas[1], achadas[0],
                     achadas[1]);

    std::printf("historico_primeira_local_%d: %.1f ms\n", n, primeiraLocal.ms());
    std::printf("historico_primeira_servidor_%d: %.1f ms\n", n, primeiraServidor.ms());
    std::printf("historico_primeira_servidor_%d_ratio: %.2fx\n", n, primeiraServidor.ms() / primeiraLocal.ms());
    std::printf("historico_primeira_servidor_%d_cpu_ratio: %.2fx\n", n,
                primeiraServidor.cpuMediana() / primeiraLocal.cpuMediana());
    std::printf("tecla_estreita_local_%d: %.2f ms (%d rows)\n", n, teclaLocal.ms(), achadas[0]);
    std::printf("tecla_estreita_servidor_%d: %.2f ms (%d rows)\n", n, teclaServidor.ms(), achadas[1]);
    std::printf("tecla_estreita_servidor_%d_ratio: %.2fx\n", n, teclaServidor.ms() / teclaLocal.ms());
    std::printf("tecla_estreita_servidor_%d_cpu_ratio: %.2fx\n", n, teclaServidor.cpuMediana() / teclaLocal.cpuMediana());
    std::fflush(stdout);

    usarServidor(false);
    ArquivoRealista::apagarBanco();
    return 0;
}
