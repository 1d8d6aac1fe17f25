#include "historico/busca_historico.h"

#include "base/utf8.h"

#include <QChar>
#include <QList>

#include <array>

namespace BuscaHistorico {

namespace {

bool apostrofo(char32_t c)
{
    // ’ ‘ ‛ ʼ ´ ` ′: what keyboards and the bureau put where a name has an apostrophe.
    return c == 0x2019 || c == 0x2018 || c == 0x201B || c == 0x02BC || c == 0x00B4 || c == 0x0060 || c == 0x2032;
}

// One code point folded: decomposed (canonical and compatibility forms alike), marks dropped, case folded.
void dobrarLento(char32_t c, QString &saida, int profundidade = 0)
{
    if (apostrofo(c)) {
        saida.append(QLatin1Char('\''));
        return;
    }
    if (QChar::category(c) == QChar::Mark_NonSpacing)
        return;
    const QString partes = profundidade < 8 ? QChar::decomposition(c) : QString();
    if (!partes.isEmpty()) {
        for (const char32_t p : partes.toUcs4())
            dobrarLento(p, saida, profundidade + 1);
        return;
    }
    const char32_t dobrado = QChar::toCaseFolded(c);
    if (QChar::requiresSurrogates(dobrado)) {
        saida.append(QChar(QChar::highSurrogate(dobrado))).append(QChar(QChar::lowSurrogate(dobrado)));
    } else {
        saida.append(QChar(char16_t(dobrado)));
    }
}

// The Latin letters of names fold to one unit or none; the table keeps those results,
// so a name costs a look-up per letter.
constexpr char32_t kTabela = 0x0250;
constexpr char16_t kLento = 0xFFFF;

const std::array<char16_t, kTabela> &tabela()
{
    static const std::array<char16_t, kTabela> t = [] {
        std::array<char16_t, kTabela> r{};
        for (char32_t c = 0; c < kTabela; ++c) {
            QString s;
            dobrarLento(c, s);
            r[c] = s.size() == 1 ? s.at(0).unicode() : kLento;
        }
        return r;
    }();
    return t;
}

// Any text, one code point at a time.
void dobrarDevagar(QStringView texto, QString &saida)
{
    const qsizetype inicio = saida.size();
    bool espacoPendente = false;
    auto porUm = [&](QChar ch) {
        if (ch.isSpace()) {
            espacoPendente = saida.size() > inicio;
            return;
        }
        if (espacoPendente) {
            saida.append(QLatin1Char(' '));
            espacoPendente = false;
        }
        saida.append(ch);
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        char32_t c = texto.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && QChar::isLowSurrogate(texto.at(i + 1).unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), texto.at(++i).unicode());
        QString partes;
        dobrarLento(c, partes);
        for (const QChar ch : std::as_const(partes))
            porUm(ch);
    }
}

} // namespace

void dobrarEm(QStringView texto, QString &saida)
{
    // Only what the user typed comes here, a few characters per keystroke: the plain way is enough.
    dobrarDevagar(texto, saida);
}

char *dobrarAscii(QStringView texto, char *destino)
{
    const std::array<char16_t, kTabela> &t = tabela();
    char *p = destino;
    bool espacoPendente = false;
    for (const QChar ch : texto) {
        const char16_t u = ch.unicode();
        const char16_t f = u < kTabela ? t[u] : kLento;
        if (f >= 0x80)
            return nullptr;
        if (QChar::isSpace(f)) {
            espacoPendente = p != destino;
            continue;
        }
        // A blank is written only in place of the blank it stands for, so one byte per unit is room enough.
        if (espacoPendente) {
            *p++ = ' ';
            espacoPendente = false;
        }
        *p++ = char(f);
    }
    return p;
}

void dobrarEmUtf8(QStringView texto, QByteArray &saida)
{
    const qsizetype inicio = saida.size();
    saida.resize(inicio + texto.size());
    if (char *fim = dobrarAscii(texto, saida.data() + inicio)) {
        saida.resize(fim - saida.constData());
        return;
    }
    saida.resize(inicio);
    QString dobrado;
    dobrarDevagar(texto, dobrado);
    Utf8::acrescentar(dobrado, saida);
}

QString dobrar(QStringView texto)
{
    QString saida;
    saida.reserve(texto.size());
    dobrarEm(texto, saida);
    return saida;
}

Termo termo(const QString &digitado)
{
    Termo t;
    const QString dobrado = dobrar(QStringView(digitado).trimmed());
    Utf8::acrescentar(dobrado, t.nome);
    bool letra = false;
    bool comoCnpj = true;  // only a-z, digits and the punctuation of a document
    QByteArray caracteres;
    for (const QChar ch : dobrado) {
        const char16_t u = ch.unicode();
        if (u >= u'0' && u <= u'9') {
            t.digitos.append(char(u));
            caracteres.append(char(u));
        } else if (u >= u'a' && u <= u'z') {
            letra = true;
            caracteres.append(char(u - u'a' + 'A'));
        } else {
            letra = letra || ch.isLetter();
            comoCnpj = comoCnpj && (u == u'.' || u == u'/' || u == u'-' || u == u' ');
        }
    }
    if (!letra)
        t.documento = t.digitos;
    else if (comoCnpj && !t.digitos.isEmpty())
        t.documento = caracteres;
    return t;
}

namespace {

// `parte` (digits and capitals) inside `documento`, whose letters may be in either case.
bool contemSemCaixa(QByteArrayView documento, QByteArrayView parte)
{
    for (qsizetype i = 0; i + parte.size() <= documento.size(); ++i) {
        qsizetype j = 0;
        while (j < parte.size()) {
            char c = documento.at(i + j);
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            if (c != parte.at(j))
                break;
            ++j;
        }
        if (j == parte.size())
            return true;
    }
    return false;
}

} // namespace

bool corresponde(const Termo &termo, QByteArrayView nomeDobrado, QByteArrayView documento)
{
    // UTF-8 finds a whole character only where one starts, so bytes compare as well as letters.
    if (nomeDobrado.indexOf(termo.nome) >= 0)
        return true;
    if (termo.documento.isEmpty())
        return false;
    // Digits alone, the usual search, take the quick way.
    if (termo.documento.size() == termo.digitos.size())
        return documento.indexOf(termo.documento) >= 0;
    return contemSemCaixa(documento, termo.documento);
}

bool acha(const QString &digitado, const QString &nome, const QString &documento)
{
    QByteArray nomeDobrado;
    dobrarEmUtf8(nome, nomeDobrado);
    return corresponde(termo(digitado), nomeDobrado, documento.toUtf8());
}

bool estreita(const Termo &antes, const Termo &depois)
{
    // An empty text kept every row.
    if (antes.nome.isEmpty())
        return true;
    // A name holding the longer text holds the shorter one; a document, likewise for the piece of it.
    // Without a piece before, a row kept only for its document now was never looked at then.
    if (!depois.nome.contains(antes.nome))
        return false;
    return depois.documento.isEmpty() || (!antes.documento.isEmpty() && depois.documento.contains(antes.documento));
}

} // namespace BuscaHistorico
