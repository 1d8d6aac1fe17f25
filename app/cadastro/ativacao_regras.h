#pragma once

#include "cadastro/ativacao_tipos.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// What the registration sends and what it makes of the service's replies, as plain functions.
namespace AtivacaoRegras {

// The system id's alphabet: capitals without I and O, digits 2 to 9.
inline const QString letras = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
inline const QString versaoDosTermos = QStringLiteral("2026-11");

// An ISO 8601 date-time in local time: "HH'h'mm" when it falls on `agora`'s date, otherwise
// "dd/MM/yyyy 'às' HH'h'mm"; empty when the text does not parse.
QString horaBr(const QString &iso, const QDateTime &agora = QDateTime::currentDateTime());
// Label of a field key for messages; an unknown key comes back unchanged.
QString rotulo(const QString &chave);
bool emailValido(const QString &texto);

// A reply member as text: strings as they are, numbers as digits, anything else empty.
QString textoDoValor(const QJsonValue &valor);

// Registration body; `agora` gives the acceptance time (sent in UTC).
QJsonObject corpoDoCadastro(const Ativacao::Cadastro &cadastro, const QString &idSistema, const QDateTime &agora);
// Profile update body: "uf" is null unless the code has two letters.
QJsonObject corpoDaAtualizacao(const Ativacao::Cadastro &cadastro);

// Message of a successful registration reply.
QString mensagemDeCadastroFeito(const QJsonObject &resposta);
// Message of a failed registration (any status but 200/201); fills the field errors when the
// service refused fields.
QString mensagemDeCadastroRecusado(int status, const QJsonObject &resposta, Ativacao::ErrosDeCampo *campos);

struct Desfecho {
    bool ok = false;
    QString mensagem;
};
// Outcome of a profile update reply.
Desfecho desfechoDaAtualizacao(int status, const QJsonObject &resposta);

} // namespace AtivacaoRegras
