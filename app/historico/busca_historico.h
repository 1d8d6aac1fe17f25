#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// How the history's search field matches a consultation, in memory: a name matches when the typed text,
// without accents and capitals, lies inside the name without accents and capitals; a typed piece of a CPF or
// CNPJ matches the document whatever the punctuation and the capitals.
namespace BuscaHistorico {

// Unicode letters without their accents and case ("Conceição" → "conceicao", "ÂNGELA" → "angela"),
// apostrophe look-alikes as "'", and each run of blanks as one space.
QString dobrar(QStringView texto);
// The same, appended to `saida`; and appended as UTF-8, the form the history keeps its rows in.
void dobrarEm(QStringView texto, QString &saida);
void dobrarEmUtf8(QStringView texto, QByteArray &saida);
// The quick way for the usual name, whose letters all fold to ASCII: writes at most one byte per unit at
// `destino` and returns the end; null when some letter needs the long way of dobrarEmUtf8.
char *dobrarAscii(QStringView texto, char *destino);

// The typed text, ready to compare, in UTF-8.
struct Termo {
    QByteArray nome;       // trimmed and folded; empty matches every row
    QByteArray digitos;    // its ASCII digits alone
    // What is looked for in the documents; empty looks at none. Without letters, the digits. With letters
    // (accents aside, as for names), the letters in capitals and the digits, but only when the text holds a
    // digit and nothing a CNPJ is not written with: a name typed alone must never find a company whose CNPJ
    // happens to hold its letters.
    QByteArray documento;
};

Termo termo(const QString &digitado);

// `nomeDobrado` is the name folded by `dobrarEmUtf8`; `documento` is stored without punctuation (a CNPJ's
// letters in either case).
bool corresponde(const Termo &termo, QByteArrayView nomeDobrado, QByteArrayView documento);

// Whether the typed text finds a consultation of this name and document.
bool acha(const QString &digitado, const QString &nome, const QString &documento);

// True when every row that matches `depois` also matched `antes`, so that only the rows
// `antes` kept need to be looked at again.
bool estreita(const Termo &antes, const Termo &depois);

} // namespace BuscaHistorico
