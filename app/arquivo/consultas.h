#pragma once

#include "formato/linhas_consulta.h"
#include "spc_consulta.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The one door to the archive of consultations and the bureau operator settings: the rest of the program
// asks here, whichever store holds them. Every consultation is recorded first in this computer's file; with
// the shared archive on, it is also put on its way to the server, and the history, the "already consulted"
// look-up and the settings come from the server while it is in use. Below the door each store does one job
// (ConsultasLocal, ConsultasServidor, FilaDeEnvio, ArquivoCompartilhado's connection) and includes none of this.
namespace Consultas {

using Resumo = LinhasConsulta::Resumo;
using Anterior = LinhasConsulta::Anterior;

// With the shared archive on, the settings are the server's (copied to this computer's file, which answers
// while the server is away) and are saved on the server.
ConsultaCredito::Config config();
bool salvarConfig(const ConsultaCredito::Config &config, QString *erro = nullptr);
// This computer's file alone.
ConsultaCredito::Config configNesteComputador();
bool salvarConfigNesteComputador(const ConsultaCredito::Config &config, QString *erro = nullptr);
// The server's settings are looked at most once per interval (2000 ms unless changed), so that a keystroke's
// look at the settings does not always cross the network.
void definirIntervaloDaConfig(int ms);

// Always recorded in this computer's file; with the shared archive on, also put on its way to the server
// (and sent at once when it is in use). The id is the file's.
qint64 gravar(const ConsultaCredito::Consulta &consulta, const QByteArray &resposta, QString *erro = nullptr);
// A history id: one of the server's is read there (id 0 while it is away), any other from this computer's file.
ConsultaCredito::Consulta carregar(qint64 id, QByteArray *resposta = nullptr);
QList<ConsultaCredito::Consulta> lista(const QString &busca);

// Hands the consultations to `porLinha` one by one, newest first (consulted time, then id, both descending);
// with `depoisDoId` above 0, only those recorded after it, the last recorded first. False when the query failed.
// With the shared archive in use: the server's consultations and this computer's still waiting to be sent.
bool lerResumos(qint64 depoisDoId, const std::function<void(const Resumo &)> &porLinha);

// An upper bound of the number of rows, found at once: the highest id (0 when empty); with the shared
// archive in use, the server's highest id plus the waiting ones.
qint64 maiorId();

// Changes whenever a list read before may hold rows that changed (not only miss new ones at the end):
// that list must be read whole again instead of asking for the rows after its highest id.
quint64 geracaoDaLista();

// How many times this process has read the history's list (for the start-up check).
int leiturasDaLista();

// The newest consultation of `documento` made in `ambiente` at or after `desde` ("yyyy-MM-dd").
Anterior anteriorDesde(const QString &documento, const QString &ambiente, const QString &desde);

// The statements of the local file's reads, for a look at their query plans.
QString sqlResumos(bool soNovas);
QString sqlAnterior();

} // namespace Consultas
