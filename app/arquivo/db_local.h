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
// Creates the "db" folder (owner-only) when it is missing.
QString caminhoDb();
// Whether `dados` is the program's own folder (a build folder, a portable copy) rather than one of the data's own.
bool pastaDadosComOPrograma(const QString &dados);
// Makes everything the program keeps in the data folder its user's alone (on Linux; Windows keeps the profile's
// permissions): the whole folder when it is the data's own, otherwise every entry whose name starts with "db".
// Run at start-up and after each backup, so it also covers files that other parts set down there.
void fecharDados();
bool inicializar(QString *erro = nullptr);
int versaoBanco();
bool backupDoDia(QString *erro = nullptr);

} // namespace DbLocal
