#pragma once

// How long a bureau request may stay silent before it is given up. Real values unless test code
// sets others.
namespace ConsultaCredito {

struct Limites {
    int consultaMs = 90000; // the credit query
    int produtosMs = 60000; // the product listing
};

Limites limites();
// Code-only seam: affects requests sent after the call.
void usarLimites(const Limites &novos);
void usarLimitesReais();

} // namespace ConsultaCredito
