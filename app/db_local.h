#pragma once

#include <QString>

// The local SQLite database: where it lies, its schema and the daily backup.
namespace DbLocal {

QString pastaDeDados();
QString pastaDeBackups();
QString caminhoDb();
bool inicializar(QString *erro = nullptr);
int versaoBanco();
bool backupDoDia(QString *erro = nullptr);

} // namespace DbLocal
