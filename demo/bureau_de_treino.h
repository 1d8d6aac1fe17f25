#pragma once

#include "bureau_falso.h"

// What the demo's fake bureau answers: the training answers chosen by the document, but only
// for the demo password; any other password gets the bureau's 401 "Senha invalida".
namespace BureauDeTreino {

inline constexpr char senha[] = "treino";
inline constexpr char operador[] = "DEMO01";
inline constexpr char produtoPf[] = "127";
inline constexpr char produtoPj[] = "128";

Testes::RespostaFalsa responder(const Testes::PedidoRecebido &pedido);

} // namespace BureauDeTreino
