#pragma once

#include "servico_falso.h"

class QTextStream;

// The demo's fake maker's service: it knows the registration left in the demo's database by an
// earlier run, and "mails" by printing the message (code and link) to the console.
namespace CadastroDeTreino {

// Starts the service and points TARVELA_API at it; false when it cannot listen.
bool iniciar(Testes::ServicoFalso &servico, QTextStream &saida);

} // namespace CadastroDeTreino
