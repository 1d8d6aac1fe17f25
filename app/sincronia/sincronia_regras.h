#pragma once

#include "compartilhado/arquivo_compartilhado.h"
#include "compartilhado/servidor_tls.h"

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
// What it adds about the connection: plain text (allowed), or a login method weaker than scram-sha-256.
QString notaDoTeste(bool criptografada, ServidorTls::Autenticacao autenticacao);

// A fingerprint in two lines of 16 pairs, to be read aloud and compared.
QString impressaoEmDuasLinhas(const QString &impressao);
// The question of the first connection (rich text): the server's fingerprint and how to compare it.
QString perguntaDoCertificadoNovo(const ArquivoConfiguracao::Configuracao &c, const QString &impressao);
// The refusal of a changed certificate (rich text): both fingerprints, and how to accept the new one after checking.
QString avisoDoCertificadoMudou(const ArquivoConfiguracao::Configuracao &c, const QString &aceita, const QString &nova);
// The warning shown in "Dados" while plain text is allowed.
QString avisoSemCriptografia();

} // namespace SincroniaRegras
