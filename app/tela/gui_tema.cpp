/*
 * Holds the colour themes in one static table and answers lookups from it. Each row gives a key, a
 * display name and seven colours in the role order of kPapeis. Two hashes, built on first use from
 * that table, serve cor and nomeExibicao, while nomesTemas walks the array itself to keep its
 * order. Missing colours are not stored but filled in by cor at lookup time.
 */
#include "tela/gui_tema.h"

#include <QHash>

namespace Tema {

namespace {

using Cores = QHash<QString, QString>;

// One catalogue row. cores[i] belongs to the role kPapeis[i], so the two arrays must keep the same
// order.
struct LinhaTema {
    const char *chave;
    const char *nome;
    // fundo_principal, fundo_widget, texto, botao_primario, botao_primario_letra, botao_secundario, link
    const char *cores[7];
};

// Catalogue order; a null link means the theme draws links in its button colour.
const LinhaTema kTemas[] = {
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

const char *const kPapeis[7] = {"fundo_principal", "fundo_widget", "texto", "botao_primario",
                                "botao_primario_letra", "botao_secundario", "link"};

const QHash<QString, Cores> &tabelaCores()
{
    // Built once, on the first call; C++ initialises a function-local static a single time even
    // with concurrent callers. Null entries are left out, so the role is absent from the theme's
    // hash and the fallback in cor applies.
    static const QHash<QString, Cores> tabela = [] {
        QHash<QString, Cores> t;
        for (const LinhaTema &linha : kTemas) {
            Cores cores;
            for (int i = 0; i < 7; ++i) {
                if (linha.cores[i])
                    cores.insert(QString::fromLatin1(kPapeis[i]), QString::fromLatin1(linha.cores[i]));
            }
            t.insert(QString::fromLatin1(linha.chave), cores);
        }
        return t;
    }();
    return tabela;
}

const QHash<QString, QString> &tabelaNomes()
{
    // Display names are read as UTF-8 because they carry accented letters; the keys are plain
    // ASCII and read as Latin-1.
    static const QHash<QString, QString> tabela = [] {
        QHash<QString, QString> t;
        for (const LinhaTema &linha : kTemas)
            t.insert(QString::fromLatin1(linha.chave), QString::fromUtf8(linha.nome));
        return t;
    }();
    return tabela;
}

} // namespace

QString temaPadrao()
{
    // This key has to exist in kTemas, or cor would fall back for every role.
    return QStringLiteral("ardosia");
}

QStringList nomesTemas()
{
    // Walks the array rather than a hash, whose iteration order is unspecified.
    QStringList lista;
    for (const LinhaTema &linha : kTemas)
        lista << QString::fromLatin1(linha.chave);
    return lista;
}

QString nomeExibicao(const QString &tema)
{
    // A key not in the catalogue is shown as given.
    return tabelaNomes().value(tema, tema);
}

// Worked example: cor("verde_agua", "link") finds no link entry and returns that theme's
// botao_primario, #2F9C82. cor("grafite", "link") returns its own #7FD0D2. An unknown theme asked
// for "texto" gives #000000.
QString cor(const QString &tema, const QString &papel)
{
    const QHash<QString, Cores> &tabela = tabelaCores();
    const auto itTema = tabela.constFind(tema);
    if (itTema != tabela.constEnd()) {
        const auto itCor = itTema->constFind(papel);
        if (itCor != itTema->constEnd())
            return *itCor;
    }
    // Only link has a second fallback level; any other missing role goes straight to black.
    if (papel == QLatin1String("link")) {
        if (itTema != tabela.constEnd()) {
            const auto itBotao = itTema->constFind(QStringLiteral("botao_primario"));
            if (itBotao != itTema->constEnd())
                return *itBotao;
        }
        return QStringLiteral("#2F9C82");
    }
    return QStringLiteral("#000000");
}

QStringList fontes(const QString &tema)
{
    // setFamilies tries the names in order, so the later ones serve systems that lack the first.
    if (tema == QLatin1String("gibi"))
        return {QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("Comic Relief"),
                QStringLiteral("Chalkboard SE"), QStringLiteral("Comic Sans")};
    if (tema == QLatin1String("terminal"))
        return {QStringLiteral("Courier New"), QStringLiteral("Courier Prime"), QStringLiteral("Liberation Mono"),
                QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")};
    if (tema == QLatin1String("festa_junina"))
        return {QStringLiteral("Segoe Print"), QStringLiteral("Patrick Hand"), QStringLiteral("Comic Neue"),
                QStringLiteral("Comic Sans MS")};
    return {};
}

} // namespace Tema
