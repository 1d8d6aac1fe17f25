#include "acesso.h"

namespace BrivelAcesso {

namespace {

// Created empty on first use: before configurar, the lock cannot engage and the reset is off.
Produto &ficha()
{
    static Produto guardado;
    return guardado;
}

} // namespace

void configurar(const Produto &produto)
{
    ficha() = produto;
}

const Produto &produto()
{
    return ficha();
}

QString oQueFicaAberto()
{
    const Produto &p = ficha();
    return p.sessaoAberta.isEmpty() ? p.nome : p.sessaoAberta;
}

} // namespace BrivelAcesso
