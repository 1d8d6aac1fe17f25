/*
 * Makes folders and files readable by their owner alone, except on Windows, where each call only
 * creates what is missing. The local fechar strips one entry's group and other bits. criar,
 * criarArquivo and fecharTudo create or walk paths and pass each entry to fechar, and soDoDono
 * only reads the modes back.
 */
#include "base/pasta_privada.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace PastaPrivada {

#ifdef Q_OS_WIN

bool criar(const QString &pasta)
{
    return QDir().mkpath(pasta);
}

bool criarArquivo(const QString &arquivo)
{
    if (QFileInfo::exists(arquivo))
        return true;
    QFile f(arquivo);
    return f.open(QIODevice::WriteOnly);
}

bool fecharArquivo(const QString &)
{
    return true;
}

void fecharTudo(const QString &) {}

bool soDoDono(const QString &)
{
    return true;
}

#else

namespace {

// Owner read, write and enter (0700) for folders; kArquivo drops execute (0600).
const QFile::Permissions kPasta = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions kArquivo = QFile::ReadOwner | QFile::WriteOwner;
// What Qt reports besides the owner's bits, which say the same as them.
const QFile::Permissions kOutros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                 | QFile::WriteOther | QFile::ExeOther;

bool fechar(const QFileInfo &info)
{
    // Links, and anything that is neither a folder nor a file, keep their modes.
    if (info.isSymLink())
        return true;
    if (!info.isDir() && !info.isFile())
        return true;
    // Nothing to strip, so the call returns without writing anything.
    if ((info.permissions() & kOutros) == 0)
        return true;
    // The owner keeps what he had (an executable stays one), and may always read and write.
    const QFile::Permissions dono = (info.permissions() & kPasta) | (info.isDir() ? kPasta : kArquivo);
    return QFile::setPermissions(info.absoluteFilePath(), dono);
}

} // namespace

bool criar(const QString &pasta)
{
    QFileInfo info(pasta);
    if (!info.exists()) {
        const QString pai = info.absolutePath();
        if (!QFileInfo(pai).isDir())
            QDir().mkpath(pai);
        // Owner-only from the start: there is no moment when another account may look in.
        QDir().mkdir(pasta, kPasta);
        // QFileInfo caches its first look, so without refresh the isDir test below would still see
        // the missing path.
        info.refresh();
    }
    if (!info.isDir())
        return false;
    fechar(info);
    return true;
}

bool criarArquivo(const QString &arquivo)
{
    QFileInfo info(arquivo);
    if (info.exists())
        return fecharArquivo(arquivo);
    QFile f(arquivo);
    // NewOnly fails if the file appeared since the check, and the mode is given at creation,
    // before anything is written.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kArquivo))
        return false;
    f.close();
    return fecharArquivo(arquivo);
}

bool fecharArquivo(const QString &arquivo)
{
    return fechar(QFileInfo(arquivo));
}

void fecharTudo(const QString &caminho)
{
    const QFileInfo raiz(caminho);
    if (!raiz.exists() || raiz.isSymLink())
        return;
    fechar(raiz);
    if (!raiz.isDir())
        return;
    // Hidden and System bring in dot-files; the walk does not follow links into other folders.
    QDirIterator it(caminho, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        fechar(it.fileInfo());
    }
}

bool soDoDono(const QString &caminho)
{
    const QFileInfo info(caminho);
    return info.exists() && (info.permissions() & kOutros) == 0;
}

#endif

} // namespace PastaPrivada
