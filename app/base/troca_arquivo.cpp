/*
 * Replaces files durably through the platform's own calls. On Windows it converts the path to
 * native backslashes and passes it to TrocaArquivoWindows; elsewhere it calls fsync and rename
 * itself and syncs the folder after a rename.
 */
#include "base/troca_arquivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include "base/troca_arquivo_windows.h"
#else
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace TrocaArquivo {

#ifdef Q_OS_WIN

bool descarregar(const QString &caminho)
{
    return TrocaArquivoWindows::descarregar(QDir::toNativeSeparators(caminho).toStdWString());
}

bool substituir(const QString &novo, const QString &destino)
{
    return TrocaArquivoWindows::substituir(QDir::toNativeSeparators(novo).toStdWString(),
                                           QDir::toNativeSeparators(destino).toStdWString());
}

#else

namespace {

bool sincronizar(const QString &caminho, int modo)
{
    // The descriptor exists only for fsync; O_CLOEXEC keeps it out of any child process started
    // meanwhile.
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
