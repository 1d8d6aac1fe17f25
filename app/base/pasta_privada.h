#pragma once

#include <QString>

// Other people's credit data at rest: on Linux the data folder and everything the program keeps in it belong to
// the user's account alone (folders 0700, files 0600), whatever the umask the program was started with. Windows
// keeps the profile folder's own permissions, which already leave other accounts out.
namespace PastaPrivada {

// Creates `pasta` (with missing parents) and makes it owner-only. False when it is not a folder afterwards.
bool criar(const QString &pasta);
// Creates an empty file owner-only when it is missing, so that whoever fills it (SQLite) finds it so.
bool criarArquivo(const QString &arquivo);
// Makes an existing file owner-only.
bool fecharArquivo(const QString &arquivo);
// Makes `caminho` and, for a folder, everything under it owner-only. Symbolic links are neither changed nor
// followed; what belongs to another account is left as it is.
void fecharTudo(const QString &caminho);

// The modes as this system sees them (for the tests and the report of a check): true when no one but the owner
// may read, write or enter `caminho`. Always true on Windows.
bool soDoDono(const QString &caminho);

} // namespace PastaPrivada
