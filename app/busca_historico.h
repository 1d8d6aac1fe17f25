#pragma once

#include <QString>
#include <QStringView>

// How the history's search field matches a consultation, in memory: a name matches when the typed text,
// without accents and capitals, lies inside the name without accents and capitals; the digits typed match
// the document whatever the punctuation.
namespace BuscaHistorico {

// Unicode letters without their accents and case ("Conceição" → "conceicao", "ÂNGELA" → "angela"),
// apostrophe look-alikes as "'", and each run of blanks as one space.
QString dobrar(QStringView texto);
// The same, appended to `saida`.
void dobrarEm(QStringView texto, QString &saida);

// The typed text, ready to compare.
struct Termo {
    QString nome;     // trimmed and folded; empty matches every row
    QString digitos;  // its ASCII digits alone; empty looks at no document
};

Termo termo(const QString &digitado);

// `nomeDobrado` is the name already folded by `dobrar`; `documento` is stored without punctuation.
bool corresponde(const Termo &termo, QStringView nomeDobrado, QStringView documento);

// True when every row that matches `depois` also matched `antes`, so that only the rows
// `antes` kept need to be looked at again.
bool estreita(const Termo &antes, const Termo &depois);

} // namespace BuscaHistorico
