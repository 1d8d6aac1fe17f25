#pragma once

#include "cadastro/ativacao_tipos.h"

#include <QString>

#include <functional>

class QNetworkAccessManager;

// The installation's identity and its optional registration with the maker's service, kept in
// the settings store; the e-mail confirmation that follows it.
namespace Ativacao {

using AoAtivar = std::function<void(bool ok, const QString &mensagem, const ErrosDeCampo &campos)>;
using AoEnviar = std::function<void(bool ok, const QString &mensagem)>;
using AoConsultarEmail = std::function<void(bool confirmado)>;

bool ativado();
Cadastro cadastro();
void gravarCadastro(const Cadastro &cadastro);
bool emailConfirmado();
// Registered and the e-mail not yet confirmed.
bool emailPendente();
void gravarEmailConfirmado(bool confirmado);

// Created and stored on first use (Instalacao::id).
QString instalacaoId();
QString idSistema();

// Registers this installation; the callback runs once, from the event loop.
void ativar(QNetworkAccessManager *rede, const Cadastro &cadastro, AoAtivar aoTerminar);
// Sends the edited record to the service (the caller stores it locally after a success).
void enviarCadastro(QNetworkAccessManager *rede, const Cadastro &cadastro, AoEnviar aoTerminar = {});

// Field key -> problem; empty when the record may be sent.
ErrosDeCampo faltaParaCadastrar(const Cadastro &cadastro);

// Asks the service whether the e-mail is confirmed and stores the answer; the callback gets the
// stored flag, updated or not.
void consultarEmail(QNetworkAccessManager *rede, AoConsultarEmail aoTerminar = {});

} // namespace Ativacao
