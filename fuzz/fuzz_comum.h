#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every target shares: a property that fails ends the run like a crash, so libFuzzer keeps
// the input that broke it.
#define FUZZ_EXIGIR(condicao)                                                                      \
    do {                                                                                           \
        if (!(condicao)) {                                                                         \
            std::fprintf(stderr, "propriedade violada: %s (%s:%d)\n", #condicao, __FILE__, __LINE__); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

namespace Fuzz {

inline QByteArray bytes(const uint8_t *dados, size_t tamanho)
{
    return QByteArray(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
}

// Statuses the bureau's answers are judged by, then any other number up to 999.
inline int status(uint8_t a, uint8_t b)
{
    static const int comuns[] = {0, 200, 401, 403, 404, 500, 503, 400, 302, 204};
    const int n = int(sizeof(comuns) / sizeof(comuns[0]));
    return a < n ? comuns[a] : (a << 8 | b) % 1000;
}

} // namespace Fuzz
