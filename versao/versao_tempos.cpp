/*
 * tempos returns a copy of a function-local static Tempos, which usarTempos replaces and
 * usarTemposReais resets to defaults.
 */
#include "versao_tempos.h"

namespace BrivelVersao {

namespace {

Tempos &atuais()
{
    static Tempos t;
    return t;
}

} // namespace

Tempos tempos()
{
    return atuais();
}

void usarTempos(const Tempos &novos)
{
    atuais() = novos;
}

void usarTemposReais()
{
    atuais() = Tempos();
}

} // namespace BrivelVersao
