#pragma once

#include <cstdio>
#include <string>

// A tiny assertion helper for the cross-built Windows checks, which run under Wine without Qt: a
// named case, a failure line per broken expectation (file, line, expression, what was seen), a
// PASS/FAIL line per case and a closing count; main returns Verificacao::fim().
namespace Verificacao {

struct Estado
{
    std::string caso;
    bool casoFalhou = false;
    int aprovados = 0;
    int reprovados = 0;
};

inline Estado &estado()
{
    static Estado e;
    return e;
}

inline void fecharCaso()
{
    Estado &e = estado();
    if (e.caso.empty())
        return;
    std::printf("%s   : %s\n", e.casoFalhou ? "FAIL!" : "PASS ", e.caso.c_str());
    ++(e.casoFalhou ? e.reprovados : e.aprovados);
    e.caso.clear();
    e.casoFalhou = false;
}

// Starts the case `nome`, closing the one before.
inline void caso(const std::string &nome)
{
    fecharCaso();
    estado().caso = nome;
}

// False (and a failure line) when `ok` is false.
inline bool conferir(bool ok, const char *expressao, const char *arquivo, int linha, const std::string &visto)
{
    if (!ok) {
        estado().casoFalhou = true;
        std::printf("   %s:%d: %s falhou em \"%s\"%s%s\n", arquivo, linha, expressao, estado().caso.c_str(),
                    visto.empty() ? "" : ": ", visto.c_str());
    }
    return ok;
}

// Closes the last case and prints the count; the program's exit code (0 when all passed).
inline int fim()
{
    fecharCaso();
    const Estado &e = estado();
    std::printf("Totals: %d passed, %d failed\n", e.aprovados, e.reprovados);
    std::fflush(stdout);
    return e.reprovados == 0 && e.aprovados > 0 ? 0 : 1;
}

} // namespace Verificacao

#define VERIFICAR(expressao) Verificacao::conferir(bool(expressao), #expressao, __FILE__, __LINE__, std::string())
#define VERIFICAR_VISTO(expressao, visto) \
    Verificacao::conferir(bool(expressao), #expressao, __FILE__, __LINE__, (visto))
