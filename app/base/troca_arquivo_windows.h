#pragma once

#include <string>

// The Windows half of TrocaArquivo over plain wide-character paths (backslashes, as the system
// takes them), free of Qt so that the cross-built checks run it under Wine. Windows only.
namespace TrocaArquivoWindows {

// FlushFileBuffers on a handle opened for writing; false when the file cannot be opened or flushed.
bool descarregar(const std::wstring &caminho);

// MoveFileExW over `destino`, written through to the disk; false leaves both as they were.
bool substituir(const std::wstring &novo, const std::wstring &destino);

} // namespace TrocaArquivoWindows
