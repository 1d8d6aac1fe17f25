#pragma once

// How long the update check waits. Real values unless test code (or the demo) sets others.
namespace BrivelVersao {

struct Tempos {
    int primeiraVerificacaoMs = 20000;  // after the button is built
    int intervaloMs = 43200000;         // then every 12 hours
    int limiteTransferenciaMs = 20000;  // one fetch of the version document
};

Tempos tempos();
// Code-only seam: affects buttons and checks made after the call.
void usarTempos(const Tempos &novos);
void usarTemposReais();

} // namespace BrivelVersao
