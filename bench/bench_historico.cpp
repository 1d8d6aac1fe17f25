// The history screen and the consult screen's "already consulted" notice on a large archive: the history's first
// show, a keystroke in its search and a re-sort, each against the bare SQL of the same rows in the same run.
// Usage: bench_historico [N]   (N consultations; default: 10000, then 100000)
#include "arquivo_realista.h"
#include "medicao.h"
#include "consultar/aviso_ja_consultado.h"
#include "consultar/consultar_view.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "historico/historico_view.h"
#include "consultar/ja_consultado.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QRandomGenerator>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QWindow>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include <cstdio>
#include <cstdlib>

namespace {

const int kVezes = 7;

QString sqlComLike()
{
    return QStringLiteral("SELECT id, consultado_em, nome, documento, protocolo, restricao, ambiente = 'producao' "
                          "FROM consultas WHERE LOWER(nome) LIKE ? OR (? <> '' AND documento LIKE ?) "
                          "ORDER BY consultado_em DESC, id DESC");
}

QVariantList valoresDoLike(const QString &texto)
{
    QString digitos;
    for (const QChar ch : texto) {
        if (ch.isDigit())
            digitos += ch;
    }
    return {QStringLiteral("%") + texto.toLower() + QStringLiteral("%"), digitos,
            QStringLiteral("%") + digitos + QStringLiteral("%")};
}

void executar(QSqlQuery &q, const char *sql)
{
    if (!q.exec(QString::fromLatin1(sql)))
        std::fprintf(stderr, "%s falhou\n", sql);
}

void medir(int n)
{
    ArquivoRealista::apagarBanco();
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        std::fprintf(stderr, "banco: %s\n", qPrintable(erro));
        return;
    }
    ArquivoRealista::Resumo arquivo;
    if (!ArquivoRealista::encher(n, 20240305, &arquivo))
        return;
    std::printf("linhas_%d: %d rows\n", n, arquivo.linhas);
    std::printf("resposta_guardada_%d: %.0f bytes\n", n, arquivo.bytesPorResposta);
    std::printf("banco_%d: %.1f MB\n", n, arquivo.megabytesDoBanco);
    std::printf("encher_%d: %.1f s\n", n, arquivo.segundos);
    std::fflush(stdout);

    // The list query with and without the covering index; the index stays.
    const QString sqlLista = Consultas::sqlResumos(false);
    {
        QSqlQuery indice;
        executar(indice, "DROP INDEX idx_consultas_lista");
    }
    QList<double> semIndice;
    for (int i = 0; i < kVezes; ++i) {
        QElapsedTimer t;
        t.start();
        Medicao::selecao(QSqlDatabase::database(), sqlLista);
        semIndice << t.nsecsElapsed() / 1e6;
    }
    // The next start of the program makes it again, as for a file from before the index.
    QSqlDatabase::database().close();
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    QElapsedTimer criar;
    criar.start();
    DbLocal::inicializar();
    const double msCriar = criar.nsecsElapsed() / 1e6;
    QList<double> comIndice;
    for (int i = 0; i < kVezes; ++i) {
        QElapsedTimer t;
        t.start();
        Medicao::selecao(QSqlDatabase::database(), sqlLista);
        comIndice << t.nsecsElapsed() / 1e6;
    }
    std::printf("lista_sem_indice_%d: %.1f ms\n", n, ArquivoRealista::mediana(semIndice));
    std::printf("lista_com_indice_%d: %.1f ms\n", n, ArquivoRealista::mediana(comIndice));
    std::printf("indice_criar_%d: %.0f ms\n", n, msCriar);

    // First show: a screen that has read nothing yet becomes the current page of a window already on screen,
    // as in the main window, and is painted.
    QStackedWidget janela;
    janela.resize(1000, 640);
    janela.addWidget(new QWidget);
    janela.show();
    Medicao::esperarPintada(&janela);
    HistoricoView *tela = nullptr;
    const auto primeira = ArquivoRealista::alternar(
        kVezes,
        [&] {
            delete tela;
            tela = new HistoricoView;
            janela.addWidget(tela);
            QCoreApplication::processEvents();
        },
        [&] {
            janela.setCurrentWidget(tela);
            QCoreApplication::processEvents();
        },
        [&sqlLista] { Medicao::selecao(QSqlDatabase::database(), sqlLista); });
    auto *tabela = tela->findChild<QTableView *>(QStringLiteral("tabela"));
    if (tabela->model()->rowCount() != n)
        std::fprintf(stderr, "a tela mostrou %d linhas\n", tabela->model()->rowCount());
    std::printf("historico_primeira_%d: %.1f ms\n", n, primeira.acao);
    std::printf("select_lista_%d: %.1f ms\n", n, primeira.piso);
    std::printf("historico_primeira_%d_ratio: %.2fx\n", n, primeira.acao / primeira.piso);
    std::printf("historico_primeira_%d_cpu_ratio: %.2fx\n", n, primeira.acaoCpu / primeira.pisoCpu);

    // Keystrokes: the last letter of a name (narrowing) and the first letter in an empty field.
    auto *campo = tela->findChild<QLineEdit *>(QStringLiteral("busca"));
    const QString texto = QStringLiteral("rodrigues pereira");
    const auto estreita = ArquivoRealista::alternar(
        kVezes,
        [&] {
            campo->setText(texto.chopped(1));
            QCoreApplication::processEvents();
        },
        [&] {
            campo->setText(texto);
            QCoreApplication::processEvents();
        },
        [&] { Medicao::selecao(QSqlDatabase::database(), sqlComLike(), valoresDoLike(texto)); });
    const int achadas = tabela->model()->rowCount();
    const auto primeiraLetra = ArquivoRealista::alternar(
        kVezes,
        [&] {
            campo->clear();
            QCoreApplication::processEvents();
        },
        [&] {
            campo->setText(QStringLiteral("j"));
            QCoreApplication::processEvents();
        },
        [&] { Medicao::selecao(QSqlDatabase::database(), sqlComLike(), valoresDoLike(QStringLiteral("j"))); });
    QList<double> antiga;
    for (int i = 0; i < kVezes; ++i) {
        QElapsedTimer t;
        t.start();
        Consultas::lista(texto);
        antiga << t.nsecsElapsed() / 1e6;
    }
    std::printf("tecla_estreita_%d: %.2f ms (%d rows)\n", n, estreita.acao, achadas);
    std::printf("select_like_%d: %.1f ms\n", n, estreita.piso);
    std::printf("tecla_estreita_%d_ratio: %.3fx\n", n, estreita.acao / estreita.piso);
    std::printf("tecla_estreita_%d_cpu_ratio: %.3fx\n", n, estreita.acaoCpu / estreita.pisoCpu);
    std::printf("tecla_primeira_letra_%d: %.1f ms\n", n, primeiraLetra.acao);
    std::printf("select_like_primeira_letra_%d: %.1f ms\n", n, primeiraLetra.piso);
    std::printf("tecla_primeira_letra_%d_ratio: %.3fx\n", n, primeiraLetra.acao / primeiraLetra.piso);
    std::printf("tecla_primeira_letra_%d_cpu_ratio: %.3fx\n", n, primeiraLetra.acaoCpu / primeiraLetra.pisoCpu);
    std::printf("lista_com_like_antiga_%d: %.1f ms\n", n, ArquivoRealista::mediana(antiga));
    campo->clear();

    // Sorting by name: the first time makes the collation keys.
    QElapsedTimer t;
    t.start();
    tabela->sortByColumn(1, Qt::AscendingOrder);
    const double porNomePrimeira = t.nsecsElapsed() / 1e6;
    QList<double> porNome;
    for (int i = 0; i < kVezes; ++i) {
        tabela->sortByColumn(0, Qt::DescendingOrder);
        t.restart();
        tabela->sortByColumn(1, i % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
        porNome << t.nsecsElapsed() / 1e6;
    }
    tabela->sortByColumn(0, Qt::DescendingOrder);
    std::printf("ordenar_nome_primeira_%d: %.1f ms\n", n, porNomePrimeira);
    std::printf("ordenar_nome_%d: %.1f ms\n", n, ArquivoRealista::mediana(porNome));
    delete tela;

    // "Already consulted": the look-up alone, for documents of the archive, 30 days before its last day.
    QSqlQuery ultimo;
    ultimo.exec(QStringLiteral("SELECT substr(MAX(consultado_em), 1, 10) FROM consultas"));
    ultimo.next();
    const QDate hoje = QDate::fromString(ultimo.value(0).toString(), QStringLiteral("yyyy-MM-dd"));
    QRandomGenerator sorteio(11);
    QList<double> buscas;
    int achados = 0;
    for (int i = 0; i < 2001; ++i) {
        QSqlQuery doc;
        doc.prepare(QStringLiteral("SELECT documento, ambiente FROM consultas WHERE id = ?"));
        doc.addBindValue(n - sorteio.bounded(qMin(n, 3000)));
        doc.exec();
        doc.next();
        t.restart();
        const Consultas::Anterior a =
            Consultas::anteriorDesde(doc.value(0).toString(), doc.value(1).toString(), JaConsultado::desde(hoje));
        buscas << t.nsecsElapsed() / 1e3;
        achados += a.id > 0 ? 1 : 0;
    }
    std::printf("ja_consultado_busca_%d: %.0f us (%d of 2001 found)\n", n, ArquivoRealista::mediana(buscas), achados);

    // The keystroke that completes a valid CPF on the consult screen (mask, check digits, look-up, notice)
    // against the one before it.
    QSqlQuery umCpf;
    umCpf.exec(QStringLiteral("SELECT documento FROM consultas WHERE tipo = 'F' ORDER BY id DESC LIMIT 1"));
    umCpf.next();
    const QString cpf = umCpf.value(0).toString();
    ConsultarView consultar;
    consultar.findChild<AvisoJaConsultado *>()->definirHoje([hoje] { return hoje; });
    consultar.show();
    Medicao::esperarPintada(&consultar);
    auto *documento = consultar.findChild<QLineEdit *>(QStringLiteral("documento"));
    QList<double> completa, incompleta;
    for (int i = 0; i < kVezes * 3; ++i) {
        documento->clear();
        documento->setFocus();
        QTest::keyClicks(documento, cpf.left(9));
        t.restart();
        QTest::keyClick(documento, cpf.at(9).toLatin1());
        QCoreApplication::processEvents();
        incompleta << t.nsecsElapsed() / 1e3;
        t.restart();
        QTest::keyClick(documento, cpf.at(10).toLatin1());
        QCoreApplication::processEvents();
        completa << t.nsecsElapsed() / 1e3;
    }
    if (!consultar.findChild<AvisoJaConsultado *>()->isVisible())
        std::fprintf(stderr, "o aviso não apareceu para %s\n", qPrintable(cpf));
    std::printf("tecla_cpf_incompleto_%d: %.0f us\n", n, ArquivoRealista::mediana(incompleta));
    std::printf("tecla_cpf_completo_%d: %.0f us\n", n, ArquivoRealista::mediana(completa));
    std::fflush(stdout);
}

// What this machine charges for memory written for the first time (a page fault per 4 KiB page): the history
// has to write all of its rows into such memory at its first show, the bare query writes nothing that stays.
double custoDaMemoriaNova()
{
    const size_t bytes = size_t(32) << 20;
    QList<double> tempos;
    for (int i = 0; i < 3; ++i) {
        char *p = static_cast<char *>(std::malloc(bytes));
        QElapsedTimer t;
        t.start();
        for (size_t k = 0; k < bytes; k += 4096)
            p[k] = char(k);
        tempos << t.nsecsElapsed() / 1e6 / 32.0;
        std::free(p);
    }
    return ArquivoRealista::mediana(tempos);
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
    // No remembered column widths: the screen sizes its columns as on a first run.
    QSettings().clear();
    std::printf("memoria_nova: %.2f ms/MB\n", custoDaMemoriaNova());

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
    ArquivoRealista::apagarBanco();
    return 0;
}
