#pragma once

#include <QList>
#include <QString>

#include <functional>

// Archives for the benchmarks: consultations like a shop's, with Brazilian names (accents, capitals),
// valid CPFs and CNPJs, and answers built from the bureau fixtures of the tests, varied row by row.
namespace ArquivoRealista {

struct Resumo {
    int linhas = 0;
    double bytesPorResposta = 0;  // the stored (compressed, Base64) answer, on average
    double megabytesDoBanco = 0;
    double segundos = 0;
};

// Records `n` consultations into the open default database, one transaction; false on a failure.
bool encher(int n, quint32 semente, Resumo *resumo = nullptr);

// Closes the default connection and removes the program folder's "db" folder.
void apagarBanco();

double mediana(QList<double> valores);

// Runs `acao` and `piso` in turns `vezes` times, so that a busy moment of the machine weighs on both
// alike; the medians in milliseconds, of the wall clock and of this thread's processor time (which other
// programs on a shared machine disturb less). `antes` runs before each `acao`, unmeasured.
struct Par {
    double acao = 0;
    double piso = 0;
    double acaoCpu = 0;
    double pisoCpu = 0;
};
Par alternar(int vezes, const std::function<void()> &antes, const std::function<void()> &acao,
             const std::function<void()> &piso);

} // namespace ArquivoRealista
