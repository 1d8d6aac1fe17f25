#pragma once

#include "spc_consulta.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The archive of consultations and the bureau operator settings.
namespace Consultas {

ConsultaCredito::Config config();
bool salvarConfig(const ConsultaCredito::Config &config, QString *erro = nullptr);

qint64 gravar(const ConsultaCredito::Consulta &consulta, const QByteArray &resposta, QString *erro = nullptr);
ConsultaCredito::Consulta carregar(qint64 id, QByteArray *resposta = nullptr);
QList<ConsultaCredito::Consulta> lista(const QString &busca);

// The stored form of a raw answer: qCompress at level 9, then Base64.
QString codificarResposta(const QByteArray &resposta);
// Damaged text gives an empty answer, and so does a length prefix that declares more than
// maiorRespostaGuardada or more than zlib can inflate from the bytes that follow it.
QByteArray decodificarResposta(const QString &texto);

// The bureau's answers are a few MB; no real one comes near this.
inline constexpr qsizetype maiorRespostaGuardada = 128 * 1024 * 1024;

} // namespace Consultas
