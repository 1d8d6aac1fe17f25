#pragma once

#include "formato/linhas_consulta.h"
#include "spc_consulta.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The archive in this computer's file: the SQL of `consultas` and `credito_config` on the default
// connection, nothing else. The archive's door decides when it is the one to ask.
namespace ConsultasLocal {

// The new row's id, or 0 with the database's reason.
qint64 gravar(const ConsultaCredito::Consulta &consulta, const QByteArray &resposta, QString *erro);
// False when there is no such row (or it could not be read); the answer is then left untouched.
bool carregar(qint64 id, ConsultaCredito::Consulta *consulta, QByteArray *resposta);
// Every consultation whose name holds the text or whose document holds its digits, newest first.
QList<ConsultaCredito::Consulta> lista(const QString &busca);

// As LinhasConsulta::sqlResumos lists them; with `depoisDoId` above 0 only those after it.
bool lerResumos(qint64 depoisDoId, const std::function<void(const LinhasConsulta::Resumo &)> &porLinha);
qint64 maiorId();
// `soEsperando`: only among the consultations still waiting to be sent to the shared archive.
LinhasConsulta::Anterior anteriorDesde(const QString &documento, const QString &ambiente, const QString &desde,
                                       bool soEsperando);

bool lerConfig(ConsultaCredito::Config *config, bool *existe);
bool salvarConfig(const ConsultaCredito::Config &config, QString *erro);

} // namespace ConsultasLocal
