/*
 * Keeps one process-wide Limites, which limites() copies out and the two setters replace.
 */
#include "spc_limites.h"

namespace ConsultaCredito {

namespace {

Limites &atuais()
{
    static Limites l;
    return l;
}

} // namespace

Limites limites()
{
    return atuais();
}

void usarLimites(const Limites &novos)
{
    atuais() = novos;
}

void usarLimitesReais()
{
    atuais() = Limites();
}

} // namespace ConsultaCredito
