#pragma once

#include "compartilhado/arquivo_compartilhado.h"

#include <QString>

// The shared archive's texts and choices, as plain functions.
namespace SincroniaRegras {

// The status bar's line; empty while the archive is off.
QString textoDaSituacao(ArquivoCompartilhado::Situacao situacao, int esperando);
// Its tool tip: why, and what happens next.
QString dicaDaSituacao(ArquivoCompartilhado::Situacao situacao, const QString &motivo, int segundosEntreTentativas);
// Whether the line is a warning (amber) rather than a quiet note.
bool pedeAtencao(ArquivoCompartilhado::Situacao situacao);

// The offer of the first connection of a counter that already has consultations of its own.
QString perguntaDoHistorico(int consultas);

// The history's introduction, for this computer's archive or for the shared one.
QString introducaoDoHistorico(bool compartilhado);

// What the settings screen says under "Testar a conexão" when it worked.
QString textoDoTesteBemSucedido(qint64 consultasNoServidor);

} // namespace SincroniaRegras
