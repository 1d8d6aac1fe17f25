#pragma once

#include <QString>

// Text settings in the table cfg_app; no cache, every read is a query.
namespace CfgApp {

QString valor(const QString &chave, const QString &padrao = QString());
void salvar(const QString &chave, const QString &valor);
QString tema();
void salvarTema(const QString &tema);

} // namespace CfgApp
