#pragma once

#include "spc_consulta.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringView>

#include <functional>

class QSqlQuery;

// The rows of the archive as both stores read them — the local file and the shared archive's server — and the
// records they become. Both stores include this; neither includes the other nor the archive's door.
namespace LinhasConsulta {

// One consultation as the history lists it. The texts are views into the row being read: valid only
// during the call that receives them.
struct Resumo {
    qint64 id = 0;
    QStringView consultadoEm;
    QStringView nome;
    QStringView documento;
    QStringView protocolo;
    bool restricao = false;
    bool producao = false;  // ambiente exactly "producao"
};

// The latest consultation of a document in one environment.
struct Anterior {
    qint64 id = 0;  // 0 when there is none
    QString consultadoEm;
    QString protocolo;
};

// The record from a row read with TabelaConsultas::colunasLidas, by position.
ConsultaCredito::Consulta consultaDaLinha(const QSqlQuery &q);

// The history's list: every row newest first (consulted time, then id, both descending), or with `soNovas`
// those after an id (bound), the last recorded first. The same statement on both databases.
QString sqlResumos(bool soNovas);
// Hands the rows of an executed sqlResumos query to `porLinha`, each id plus `baseDoId`. False when the rows
// ended with an error (a connection lost in the middle).
bool entregarResumos(QSqlQuery &q, qint64 baseDoId, const std::function<void(const Resumo &)> &porLinha);

// The newest consultation of a document (bound) in an environment (bound) at or after a day (bound).
QString sqlAnterior();
// The row of an executed sqlAnterior query, its id plus `baseDoId`; an empty Anterior when there is none.
Anterior anteriorDaConsulta(QSqlQuery &q, qint64 baseDoId);

// The settings row of either database; `existe` is false when nobody saved settings there yet. False when
// the query failed.
bool lerConfig(QSqlDatabase db, ConsultaCredito::Config *config, bool *existe);
bool salvarConfig(QSqlDatabase db, const ConsultaCredito::Config &config, QString *erro);

} // namespace LinhasConsulta
