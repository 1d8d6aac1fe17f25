/*
 * Calls the Win32 file functions directly on wide paths: descarregar opens an existing file and
 * flushes it, and substituir moves the new file over the old one.
 */
#include "base/troca_arquivo_windows.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace TrocaArquivoWindows {

bool descarregar(const std::wstring &caminho)
{
    // FlushFileBuffers needs a handle opened for writing.
    const HANDLE h = CreateFileW(caminho.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = FlushFileBuffers(h);
    CloseHandle(h);
    return ok;
}

bool substituir(const std::wstring &novo, const std::wstring &destino)
{
    // WRITE_THROUGH makes the call return only once the move has reached the disk.
    return MoveFileExW(novo.c_str(), destino.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

} // namespace TrocaArquivoWindows
