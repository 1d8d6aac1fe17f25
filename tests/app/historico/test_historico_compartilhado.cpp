/*
 * Runs one table of searches and sorts on the history screen against three sources that hold the
 * same seven consultations. The sources are the local file alone, the shared archive on a
 * PostgreSQL test server with everything sent, and a mixed state with four rows on the server and
 * three still waiting locally. `montar` builds a source only when it differs from the one built
 * last, so consecutive rows with the same source reuse it; it relies on `initTestCase` having
 * started the server and created the vault. For each case the test reads the names shown in column
 * 1, and loads each row's consultation by the id in column 0's `Qt::UserRole`. That checks both
 * the order and that every row leads to its own stored record.
 */
#include "compartilhado/arquivo_compartilhado.h"
#include "arquivo_de_teste.h"
#include "cofre_de_teste.h"
#include "arquivo/consultas.h"
#include "consultas_de_teste.h"
#include "arquivo/db_local.h"
#include "historico/historico_view.h"
#include "pasta_programa.h"
#include "servidor_postgres.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <memory>

using ArquivoConfiguracao::Configuracao;

namespace {

// The consultations every archive below holds, in the order they are recorded (so by id).
struct Linha {
    const char *nome;
    const char *documento;
    const char *quando;
    bool restricao;
    const char *ambiente;
};
// Rows 3 and 4 share a time, so only their ids can order them. The names mix accents, capitals and
// both apostrophe forms, and the flags and environments give the result and environment columns
// something to sort.
const Linha kLinhas[] = {
    {"João da Silva", "52998224725", "2024-03-05 10:00:00", false, "producao"},
    {"JOÃO PEREIRA", "11144477735", "2024-03-05 11:00:00", true, "producao"},
    {"Ângela D'Ávila", "12345678909", "2024-03-06 09:30:00", false, "treinamento"},
    {"Conceição Gonçalves", "11222333000181", "2024-03-06 09:30:00", true, "producao"},
    {"angela araujo", "39053344705", "2024-03-04 08:00:00", false, "producao"},
    {"Bruno D\u2019Ávila", "98765432100", "2024-03-07 12:00:00", false, "treinamento"},
    {"Zé Ninguém", "11444777000161", "2024-03-03 18:00:00", true, "producao"},
};

// Where the history reads from.
enum class Fonte { Local, Compartilhado, Misto };

// Numbers are 1-based, matching the recording order in kLinhas.
QString nome(int i)
{
    return QString::fromUtf8(kLinhas[i - 1].nome);
}

QStringList nomes(std::initializer_list<int> linhas)
{
    QStringList r;
    for (int i : linhas)
        r << nome(i);
    return r;
}

} // namespace

class TestHistoricoCompartilhado : public QObject
{
    Q_OBJECT

    Testes::ServidorPostgres servidor_;
    std::unique_ptr<Testes::CofreDeTeste> cofre_;
    // Holds the int of the last Fonte built; -1 means none yet.
    int fonteMontada_ = -1;

    // The same consultations, as the source asks: this computer's file alone; all of them sent to the server;
    // or four on the server and three still waiting here.
    void montar(Fonte fonte)
    {
        // Rows for the same source skip the rebuild, which is why the data table keeps each
        // source's cases together.
        if (fonteMontada_ == int(fonte))
            return;
        // A default Configuracao and cleared data start every source from an empty local file with
        // the shared archive off.
        ArquivoCompartilhado::reconfigurar(Configuracao());
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
        Testes::ArquivoDeTeste a;
        // The local source never connects to the server.
        if (fonte != Fonte::Local) {
            a = Testes::novoArquivo(servidor_);
            QVERIFY(Testes::ligarNesteProcesso(a, *cofre_));
        }
        int i = 0;
        for (const Linha &l : kLinhas) {
            // In the mixed source, ++i == 5 puts the archive off the air before the fifth
            // consultation. Rows 1 to 4 reach the server and rows 5 to 7 wait locally, matching
            // the counts of 3 and 4 checked below.
            if (fonte == Fonte::Misto && ++i == 5)
                ArquivoCompartilhado::marcarForaDoAr(QStringLiteral("fora do ar no teste"));
            QVERIFY(Testes::gravarConsulta(Testes::consultaDeTeste(QString::fromUtf8(l.nome), QString::fromLatin1(l.documento),
                                                                   QString::fromLatin1(l.quando), l.restricao,
                                                                   QString::fromLatin1(l.ambiente)))
                    > 0);
        }
        if (fonte == Fonte::Misto) {
            // Back, but nothing sent yet.
            QVERIFY(ArquivoCompartilhado::conectar());
            // Reconnecting alone sends nothing, so three are still waiting.
            QCOMPARE(ArquivoCompartilhado::esperando(), 3);
            QCOMPARE(servidor_.valor(QStringLiteral("SELECT count(*) FROM consultas"), a.config.banco).toInt(), 4);
        } else if (fonte == Fonte::Compartilhado) {
            QCOMPARE(ArquivoCompartilhado::esperando(), 0);
            QCOMPARE(servidor_.valor(QStringLiteral("SELECT count(*) FROM consultas"), a.config.banco).toInt(), 7);
        }
        // Only the local source leaves the shared archive off the air.
        QCOMPARE(ArquivoCompartilhado::noAr(), fonte != Fonte::Local);
        fonteMontada_ = int(fonte);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected orders are written for a Brazilian Portuguese default locale.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QStandardPaths::setTestModeEnabled(true);
        // Test mode keeps settings in test locations, and clearing them starts with no stored
        // state.
        QSettings().clear();
        TESTES_USAR_POSTGRES(servidor_);
        // The vault is created after the server is set up, and montar needs both.
        cofre_ = std::make_unique<Testes::CofreDeTeste>();
    }

    void cleanupTestCase()
    {
        ArquivoCompartilhado::reconfigurar(Configuracao());
        cofre_.reset();
        Testes::limparDados();
    }

    // One table of searches and sorts, run on each source: the screen shows the same rows in the same order.
    void buscaEOrdem_data()
    {
        QTest::addColumn<int>("fonte");
        QTest::addColumn<QString>("busca");
        QTest::addColumn<int>("coluna");
        QTest::addColumn<int>("sentido");
        QTest::addColumn<QStringList>("esperado");
        struct Caso {
            const char *nome;
            const char *busca;
            int coluna;
            Qt::SortOrder sentido;
            QStringList esperado;
        };
        // Worked example for newest first: 6 (03-07), then 4 and 3 (both 03-06 09:30, the larger
        // id first), then 2 and 1 (03-05), 5 (03-04) and 7 (03-03). By result, the unrestricted 6,
        // 3, 1, 5 come first, then 4, 2, 7. Within each group the rows keep the newest-first
        // order, and the environment sort does the same.
        const QList<Caso> casos = {
            {"everything, newest first (equal times: the later one first)", "", 0, Qt::DescendingOrder,
             nomes({6, 4, 3, 2, 1, 5, 7})},
            {"oldest first", "", 0, Qt::AscendingOrder, nomes({7, 5, 1, 2, 3, 4, 6})},
            {"by name, accents and capitals folded", "", 1, Qt::AscendingOrder, nomes({5, 3, 6, 4, 1, 2, 7})},
            {"by name, inverted", "", 1, Qt::DescendingOrder, nomes({7, 2, 1, 4, 6, 3, 5})},
            {"by result, without restrictions first", "", 3, Qt::AscendingOrder, nomes({6, 3, 1, 5, 4, 2, 7})},
            {"by environment", "", 5, Qt::AscendingOrder, nomes({4, 2, 1, 5, 7, 6, 3})},
            {"joao without the accent", "joao", 0, Qt::DescendingOrder, nomes({2, 1})},
            {"ângela with it, both spellings", "ângela", 0, Qt::DescendingOrder, nomes({3, 5})},
            {"d'avila, straight and curly apostrophes", "d'avila", 0, Qt::DescendingOrder, nomes({6, 3})},
            {"part of a masked CPF", "111.444", 0, Qt::DescendingOrder, nomes({2})},
            {"a masked CNPJ", "11.222.333/0001-81", 0, Qt::DescendingOrder, nomes({4})},
            {"conceicao, sorted by name", "conceicao", 1, Qt::AscendingOrder, nomes({4})},
            {"a searched name sorted by name", "a", 1, Qt::AscendingOrder, nomes({5, 3, 6, 4, 1, 2})},
            {"nothing found", "xyz", 0, Qt::DescendingOrder, QStringList()},
        };
        // Every case runs on every source, and each row name starts with the source's label.
        for (const auto &[fonte, rotulo] : {std::pair{Fonte::Local, "local file"},
                                             std::pair{Fonte::Compartilhado, "shared archive"},
                                             std::pair{Fonte::Misto, "shared archive with waiting ones"}}) {
            for (const Caso &c : casos) {
                QTest::addRow("%s: %s", rotulo, c.nome)
                    << int(fonte) << QString::fromUtf8(c.busca) << c.coluna << int(c.sentido) << c.esperado;
            }
        }
    }
    void buscaEOrdem()
    {
        QFETCH(int, fonte);
        QFETCH(QString, busca);
        QFETCH(int, coluna);
        QFETCH(int, sentido);
        QFETCH(QStringList, esperado);
        // Builds the source only if this row needs a different one from the previous row.
        montar(Fonte(fonte));

        HistoricoView historico;
        historico.resize(900, 500);
        historico.show();
        auto *tabela = historico.findChild<QTableView *>(QStringLiteral("tabela"));
        // The sort is set before the search text, so the filter works on an already sorted view.
        tabela->sortByColumn(coluna, Qt::SortOrder(sentido));
        historico.findChild<QLineEdit *>(QStringLiteral("busca"))->setText(busca);
        QAbstractItemModel *modelo = tabela->model();
        QStringList vistos;
        for (int linha = 0; linha < modelo->rowCount(); ++linha) {
            vistos << modelo->index(linha, 1).data().toString();
            // Each row opens its own consultation, wherever it lies.
            const qint64 id = modelo->index(linha, 0).data(Qt::UserRole).toLongLong();
            // The id comes from the shown row and the name from the stored record, so a row that
            // pointed at the wrong consultation would fail here.
            QCOMPARE(Consultas::carregar(id).nome, vistos.last());
        }
        QCOMPARE(vistos, esperado);
    }
};

QTEST_MAIN(TestHistoricoCompartilhado)
#include "test_historico_compartilhado.moc"
