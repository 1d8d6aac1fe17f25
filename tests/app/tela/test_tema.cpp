/*
 * Pins the theme catalogue exposed by Tema: the list and order of keys, the default key, seven
 * colour roles and a display name per theme, the fallback values for unknown keys and roles, and
 * the extra font families some themes ask for. kCatalogo is the single expected table, and the
 * data functions turn each of its rows into test rows. They apply the rule that a theme without a
 * link colour uses its primary button colour. Lookups are checked to be exact and case-sensitive,
 * with a separate fallback for the link role.
 */
#include "tela/gui_tema.h"

#include <QTest>

namespace {

// Role names in the same order as Linha::cores, so index i of a row is the colour for kPapeis[i].
const char *const kPapeis[7] = {"fundo_principal", "fundo_widget", "texto", "botao_primario",
                                "botao_primario_letra", "botao_secundario", "link"};

// The catalogue as the user is meant to see it; a null link means "no entry of its own".
struct Linha {
    const char *chave;
    const char *nome;
    // Seven entries matching kPapeis; only entry 6, the link, may be null.
    const char *cores[7];
};

// Fifteen rows, in the order nomesTemas must return them.
const Linha kCatalogo[] = {
    {"verde_agua", "Verde-água", {"#EAF6F3", "#D3ECE4", "#2F3E3A", "#2F9C82", "#FFFFFF", "#6FBFA8", nullptr}},
    {"terracota", "Terracota", {"#FAF3EC", "#F0E3D3", "#4A3B2E", "#C97B4A", "#FFFFFF", "#E0A876", nullptr}},
    {"lavanda", "Lavanda", {"#F3F0FA", "#E4DEF3", "#362F4A", "#7C6BB0", "#FFFFFF", "#A395CE", nullptr}},
    {"ardosia", "Ardósia", {"#F0F2F4", "#E1E5E9", "#2B333A", "#2C6E8C", "#FFFFFF", "#4A93B5", nullptr}},
    {"rose", "Rosé", {"#FAF1F3", "#F1DFE4", "#4A2F38", "#B5677A", "#FFFFFF", "#D597A8", nullptr}},
    {"oliva", "Oliva", {"#F4F5EC", "#E5E8D3", "#343A26", "#6E7F3A", "#FFFFFF", "#9BAA63", nullptr}},
    {"ceu", "Céu", {"#EEF5FC", "#DCEAF8", "#23364A", "#3B7DC4", "#FFFFFF", "#79A9DD", nullptr}},
    {"grafite", "Grafite (escuro)", {"#1F2326", "#2A2F33", "#E6E8EA", "#3E8E90", "#FFFFFF", "#4C7A7C", "#7FD0D2"}},
    {"alto_contraste", "Alto contraste", {"#FFFFFF", "#F2F2F2", "#000000", "#003A8C", "#FFFFFF", "#1E5BC6", "#003A8C"}},
    {"carnaval", "Carnaval (o maluco)", {"#FFF6D6", "#FFD6EC", "#3A0F4D", "#E6286F", "#FFFFFF", "#00A99B", "#7A1FA2"}},
    {"gibi", "Gibi (o mais maluco)", {"#F1FFD1", "#FFE3B3", "#1B2A6B", "#E85D00", "#FFFFFF", "#2E6FE0", "#C2185B"}},
    {"terminal", "Terminal retrô (escuro)", {"#0B0F0B", "#121A12", "#33FF66", "#1F7A3A", "#D9FFE3", "#2E9E52", "#7CFF9E"}},
    {"festa_junina", "Festa junina", {"#FBF3DC", "#FFE38A", "#4A2A10", "#D62828", "#FFFFFF", "#1D5FBF", "#1D5FBF"}},
    {"praia", "Praia", {"#FBF4E4", "#D7EEF6", "#1F3B4D", "#E8705A", "#FFFFFF", "#2BAE9E", "#1F7BA8"}},
    {"doce", "Doce", {"#FFF5FA", "#E3F7F0", "#4A3550", "#A07BD1", "#FFFFFF", "#F2A7C3", "#8A5CC2"}},
};

} // namespace

class TestTema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void catalogoNaOrdem()
    {
        QStringList esperadas;
        for (const Linha &l : kCatalogo)
            esperadas << QString::fromLatin1(l.chave);
        // Order matters: the list must equal the keys row by row, not merely contain them.
        QCOMPARE(Tema::nomesTemas(), esperadas);

        QCOMPARE(Tema::temaPadrao(), QStringLiteral("ardosia"));
        // The default is the fourth entry, at index 3.
        QCOMPARE(Tema::nomesTemas().indexOf(Tema::temaPadrao()), 3);

        // Each call hands out a list of its own.
        QStringList lista = Tema::nomesTemas();
        // Clearing the returned copy must leave the catalogue at 15 entries, so callers cannot
        // empty it.
        lista.clear();
        QCOMPARE(Tema::nomesTemas().size(), 15);
    }

    void coresENomes_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("cores");
        for (const Linha &l : kCatalogo) {
            QStringList cores;
            // A null pointer becomes a null QString, so the check below can tell a missing link
            // from any text.
            for (const char *c : l.cores)
                cores << (c ? QString::fromLatin1(c) : QString());
            // Without a link of its own the theme draws links in its button colour.
            if (cores[6].isNull())
                cores[6] = cores[3];
            QTest::newRow(l.chave) << QString::fromLatin1(l.chave) << QString::fromUtf8(l.nome) << cores;
        }
    }
    void coresENomes()
    {
        QFETCH(QString, tema);
        QFETCH(QString, nome);
        QFETCH(QStringList, cores);
        for (int i = 0; i < 7; ++i) {
            const QString papel = QString::fromLatin1(kPapeis[i]);
            // cor returns the colour as written in the catalogue, upper-case hex included, so the
            // comparison is exact text.
            QVERIFY2(Tema::cor(tema, papel) == cores[i],
                     qPrintable(papel + QStringLiteral(": ") + Tema::cor(tema, papel) + QStringLiteral(" != ") + cores[i]));
        }
        // The expected name was read as UTF-8 because display names carry accents.
        QCOMPARE(Tema::nomeExibicao(tema), nome);
    }

    void reservas_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::addColumn<QString>("papel");
        QTest::addColumn<QString>("esperado");
        // For an unknown theme the link gives #2F9C82, the first row's primary button, and the
        // other roles give #000000. An unknown role on a known theme is also black.
        QTest::newRow("link proprio do grafite") << "grafite" << "link" << "#7FD0D2";
        QTest::newRow("ardosia sem link usa o botao") << "ardosia" << "link" << "#2C6E8C";
        QTest::newRow("tema desconhecido, link") << "nao_existe" << "link" << "#2F9C82";
        QTest::newRow("tema desconhecido, texto") << "nao_existe" << "texto" << "#000000";
        QTest::newRow("tema vazio, link") << "" << "link" << "#2F9C82";
        QTest::newRow("tema vazio, fundo") << "" << "fundo_principal" << "#000000";
        QTest::newRow("papel desconhecido") << "ardosia" << "borda" << "#000000";
        QTest::newRow("papel vazio") << "ardosia" << "" << "#000000";
        QTest::newRow("papel com maiuscula") << "ardosia" << "Texto" << "#000000";
        // Key and role are matched exactly and case-sensitively, so "Ardosia", "ARDOSIA", "ardosia
        // " and "Link" all miss. A missed key still gets the link fallback.
        QTest::newRow("chave com maiuscula") << "Ardosia" << "texto" << "#000000";
        QTest::newRow("chave em maiusculas, link") << "ARDOSIA" << "link" << "#2F9C82";
        QTest::newRow("chave com espaco") << "ardosia " << "texto" << "#000000";
        QTest::newRow("papel link com maiuscula") << "grafite" << "Link" << "#000000";
    }
    void reservas()
    {
        QFETCH(QString, tema);
        QFETCH(QString, papel);
        QFETCH(QString, esperado);
        QCOMPARE(Tema::cor(tema, papel), esperado);
    }

    void nomeDeChaveDesconhecida()
    {
        // An unknown key, a null string included, is echoed back unchanged; only an exact key gets
        // its display name.
        QCOMPARE(Tema::nomeExibicao(QStringLiteral("nao_existe")), QStringLiteral("nao_existe"));
        QCOMPARE(Tema::nomeExibicao(QStringLiteral("Ceu")), QStringLiteral("Ceu"));
        QCOMPARE(Tema::nomeExibicao(QString()), QString());
        QCOMPARE(Tema::nomeExibicao(QStringLiteral("ceu")), QStringLiteral("Céu"));
    }

    void fontes_data()
    {
        QTest::addColumn<QString>("tema");
        QTest::addColumn<QStringList>("familias");
        QTest::newRow("gibi") << "gibi"
                              << QStringList{"Comic Sans MS", "Comic Neue", "Comic Relief", "Chalkboard SE", "Comic Sans"};
        QTest::newRow("terminal") << "terminal"
                                  << QStringList{"Courier New", "Courier Prime", "Liberation Mono", "DejaVu Sans Mono",
                                                 "Monospace"};
        QTest::newRow("festa_junina") << "festa_junina"
                                      << QStringList{"Segoe Print", "Patrick Hand", "Comic Neue", "Comic Sans MS"};
        // Themes without their own families return an empty list, and so do unknown keys and keys
        // in the wrong case.
        QTest::newRow("ardosia") << "ardosia" << QStringList();
        QTest::newRow("grafite") << "grafite" << QStringList();
        QTest::newRow("desconhecido") << "nao_existe" << QStringList();
        QTest::newRow("maiuscula") << "Gibi" << QStringList();
    }
    void fontes()
    {
        QFETCH(QString, tema);
        QFETCH(QStringList, familias);
        QCOMPARE(Tema::fontes(tema), familias);
    }
};

QTEST_APPLESS_MAIN(TestTema)
#include "test_tema.moc"
