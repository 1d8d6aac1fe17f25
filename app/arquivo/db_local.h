#pragma once

#include <QString>

// The local SQLite database: where it lies, its schema and the daily backup.
namespace DbLocal {

// A file of this name beside the program says the folder belongs to the system (the Linux
// package installs it): the data then goes to the user's folder even when the folder is writable.
inline constexpr char marcaDadosNoUsuario[] = "dados-na-pasta-do-usuario";

// Where the data lives ("db", "db-backup"): the program folder when this copy may write there
// (a build folder, a portable copy), otherwise the user's application-data folder. Decided on
// every call from the folder as it is; nothing else may build a data path.
QString pastaDeDados();
// The rule itself, for any program folder: true when the data stays beside the program.
bool dadosJuntoDoPrograma(const QString &pastaDoPrograma);
// Whether a file can really be created in `pasta` (permissions, ACLs and read-only media alike).
bool pastaGravavel(const QString &pasta);
// The user's application-data folder: ~/.local/share/Brivel/Tarvela on Linux,
// %LOCALAPPDATA%\Brivel\Tarvela on Windows.
QString pastaDoUsuario();
QString pastaDeBackups();
QString caminhoDb();
bool inicializar(QString *erro = nullptr);
int versaoBanco();
bool backupDoDia(QString *erro = nullptr);

} // namespace DbLocal
