#pragma once

#include "formato/linhas_consulta.h"
#include "spc_consulta.h"

#include <QByteArray>
#include <QSqlDatabase>

#include <functional>

// The archive's reads and the bureau settings on the shared archive's server, with the same columns and
// orders as on the local file. Ids come back as the history lists them (ArquivoCompartilhado::kBaseDoServidor
// plus the server's id). A false return means the query failed.
namespace ConsultasServidor {

// Newest first, or with `depoisDoId` (a history id) only those after it, the last one first.
bool lerResumos(QSqlDatabase db, qint64 depoisDoId,
                const std::function<void(const LinhasConsulta::Resumo &)> &porLinha);
bool maiorId(QSqlDatabase db, qint64 *id);
// `consulta.id` is 0 when the server has no such consultation.
bool carregar(QSqlDatabase db, qint64 id, ConsultaCredito::Consulta *consulta, QByteArray *resposta);
bool anteriorDesde(QSqlDatabase db, const QString &documento, const QString &ambiente, const QString &desde,
                   LinhasConsulta::Anterior *anterior);

// The statements, for a look at their plans.
QString sqlResumos(bool soNovas);

} // namespace ConsultasServidor
