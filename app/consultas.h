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
QByteArray decodificarResposta(const QString &texto);

} // namespace Consultas
