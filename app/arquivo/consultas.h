#pragma once

#include "formato/resposta_guardada.h"
#include "spc_consulta.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QSqlDatabase;
class QSqlQuery;

// The archive of consultations and the bureau operator settings.
namespace Consultas {

// With the shared archive on, the settings are the server's (copied to this computer's file, which answers
// while the server is away) and are saved on the server.
ConsultaCredito::Config config();
bool salvarConfig(const ConsultaCredito::Config &config, QString *erro = nullptr);
// This computer's file alone.
ConsultaCredito::Config configNesteComputador();
// The settings row of either archive; `existe` is false when nobody saved settings there yet.
bool lerConfig(QSqlDatabase db, ConsultaCredito::Config *config, bool *existe);
bool salvarConfigNesteComputador(const ConsultaCredito::Config &config, QString *erro = nullptr);

// Always recorded in this computer's file; with the shared archive on, also put on its way to the server
// (and sent at once when it is in use). The id is the file's.
qint64 gravar(const ConsultaCredito::Consulta &consulta, const QByteArray &resposta, QString *erro = nullptr);
// A history id: one of the server's is read there (id 0 while it is away), any other from this computer's file.
ConsultaCredito::Consulta carregar(qint64 id, QByteArray *resposta = nullptr);
QList<ConsultaCredito::Consulta> lista(const QString &busca);

// The column list of every read of `consultas`, and the record from a row read with it (on either archive).
QString colunas();
ConsultaCredito::Consulta consultaDaLinha(const QSqlQuery &q);

} // namespace Consultas
