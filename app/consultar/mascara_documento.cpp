#include "consultar/mascara_documento.h"

namespace MascaraDocumento {

namespace {

bool ehLetra(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// A character of the document itself: what the mask counts and keeps.
bool ehCaractere(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || ehLetra(c);
}

// Separator placed before the character at position `i` (0-based), or a null character.
QChar separadorAntes(int i, bool cnpj)
{
    if (cnpj) {
        switch (i) {
        case 2:
        case 5:
            return QLatin1Char('.');
        case 8:
            return QLatin1Char('/');
        case 12:
            return QLatin1Char('-');
        default:
            return QChar();
        }
    }
    switch (i) {
    case 3:
    case 6:
        return QLatin1Char('.');
    case 9:
        return QLatin1Char('-');
    default:
        return QChar();
    }
}

} // namespace

QString caracteres(const QString &texto)
{
    QString saida;
    saida.reserve(texto.size());
    for (const QChar c : texto) {
        if (ehCaractere(c))
            saida.append(c.toUpper());
    }
    return saida;
}

QString mascarar(const QString &caracteresDoTexto)
{
    const QString d = caracteresDoTexto.left(kMaximoCaracteres);
    // A CPF is digits only: a letter anywhere can only be part of a CNPJ.
    bool cnpj = d.size() > 11;
    for (int i = 0; i < d.size() && !cnpj; ++i)
        cnpj = ehLetra(d.at(i));
    QString saida;
    saida.reserve(d.size() + 4);
    for (int i = 0; i < d.size(); ++i) {
        const QChar separador = separadorAntes(i, cnpj);
        if (!separador.isNull())
            saida.append(separador);
        saida.append(d.at(i));
    }
    return saida;
}

Edicao formatar(const QString &texto, int cursor)
{
    const int limite = qBound(0, cursor, int(texto.size()));
    int antes = 0;
    for (int i = 0; i < limite; ++i) {
        if (ehCaractere(texto.at(i)))
            ++antes;
    }

    Edicao edicao;
    edicao.texto = mascarar(caracteres(texto));
    if (antes == 0)
        return edicao;
    // Right after the antes-th character; past the last one (characters cut off) means the end.
    edicao.cursor = int(edicao.texto.size());
    int vistos = 0;
    for (int i = 0; i < edicao.texto.size(); ++i) {
        if (ehCaractere(edicao.texto.at(i)) && ++vistos == antes) {
            edicao.cursor = i + 1;
            break;
        }
    }
    return edicao;
}

int cursorParaApagar(const QString &texto, int cursor, bool paraFrente)
{
    int c = qBound(0, cursor, int(texto.size()));
    if (paraFrente) {
        while (c < texto.size() && !ehCaractere(texto.at(c)))
            ++c;
        return c < texto.size() ? c : cursor;
    }
    while (c > 0 && !ehCaractere(texto.at(c - 1)))
        --c;
    return c > 0 ? c : cursor;
}

} // namespace MascaraDocumento
