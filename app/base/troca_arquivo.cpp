#include "base/troca_arquivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace TrocaArquivo {

#ifdef Q_OS_WIN

bool descarregar(const QString &caminho)
{
    // FlushFileBuffers needs a handle opened for writing.
    const HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(caminho).utf16()),
                                 GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool ok = FlushFileBuffers(h);
    CloseHandle(h);
    return ok;
}

bool substituir(const QString &novo, const QString &destino)
{
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(novo).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(destino).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

#else

namespace {

bool sincronizar(const QString &caminho, int modo)
{
    const int fd = ::open(QFile::encodeName(caminho).constData(), modo | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool descarregar(const QString &caminho)
{
    return sincronizar(caminho, O_RDONLY);
}

bool substituir(const QString &novo, const QString &destino)
{
    if (::rename(QFile::encodeName(novo).constData(), QFile::encodeName(destino).constData()) != 0)
        return false;
    // The new name lives in the folder: its entry must reach the disk too.
    sincronizar(QFileInfo(destino).absolutePath(), O_RDONLY | O_DIRECTORY);
    return true;
}

#endif

} // namespace TrocaArquivo
