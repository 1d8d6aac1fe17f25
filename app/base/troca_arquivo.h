#pragma once

#include <QString>

// Replacing a file so that a kill, crash or power cut at any moment leaves either the old file or
// the new one in its place, never neither. POSIX rename on Linux, MoveFileEx on Windows.
namespace TrocaArquivo {

// Asks the system to put the file's bytes on the disk now (fsync, FlushFileBuffers).
bool descarregar(const QString &caminho);

// Puts `novo` in the place of `destino` in one step, over `destino` if it exists, and makes the
// change itself durable. `novo` must be on the same volume. False leaves both as they were.
bool substituir(const QString &novo, const QString &destino);

} // namespace TrocaArquivo
