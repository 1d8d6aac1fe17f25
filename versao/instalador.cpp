/*
 * Swaps the updater under instalador/ in the program folder for a new one that an update left in
 * instalador-novo. trocarEm compares the two byte by byte and removes the leftover folder when
 * they match. Otherwise it renames the current updater to instalador-anterior.exe, copies the new
 * one in and makes it executable. Failures are only logged, and the files stay for the next start.
 */
#include "instalador.h"

#include "versao_nova.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BrivelVersao {

namespace Instalador {

namespace {

// Same size and the same bytes; false when either cannot be read.
bool mesmoConteudo(const QString &a, const QString &b)
{
    const QFileInfo infoA(a);
    const QFileInfo infoB(b);
    if (!infoA.isFile() || !infoB.isFile() || infoA.size() != infoB.size())
        return false;
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 bloco = 64 * 1024;
    while (!fa.atEnd() || !fb.atEnd()) {
        const QByteArray pa = fa.read(bloco);
        const QByteArray pb = fb.read(bloco);
        if (pa != pb)
            return false;
        // An empty chunk from both files ends the loop even when atEnd stays false.
        if (pa.isEmpty())
            break;
    }
    return true;
}

} // namespace

QString pastaDoSistema()
{
    return QDir(QCoreApplication::applicationDirPath()).absolutePath();
}

QString atualizador(const QString &pasta)
{
    return pasta + QStringLiteral("/instalador/instalador.exe");
}

QString anterior(const QString &pasta)
{
    return pasta + QStringLiteral("/instalador/instalador-anterior.exe");
}

QString pastaNova(const QString &pasta)
{
    return pasta + QStringLiteral("/instalador-novo");
}

QString novo(const QString &pasta)
{
    return pastaNova(pasta) + QStringLiteral("/instalador.exe");
}

Troca trocarEm(const QString &pasta)
{
    const QFileInfo infoNovo(novo(pasta));
    // An empty file counts as no new updater.
    if (!infoNovo.isFile() || infoNovo.size() == 0)
        return Troca::Nada;

    QDir().mkpath(pasta + QStringLiteral("/instalador"));
    const QString atual = atualizador(pasta);
    const QString guardado = anterior(pasta);

    if (mesmoConteudo(atual, novo(pasta))) {
        QDir(pastaNova(pasta)).removeRecursively();
        return Troca::Igual;
    }

    // QFile::rename does not replace an existing file, so the old backup goes first.
    QFile::remove(guardado);
    // Without a current updater there is nothing to keep, and the copy proceeds.
    if (QFileInfo::exists(atual) && !QFile::rename(atual, guardado)) {
        qWarning().noquote() << QStringLiteral("[instalador] não consegui guardar o atual; tento na próxima abertura");
        return Troca::NaoGuardou;
    }

    if (!QFile::copy(novo(pasta), atual)) {
        qWarning().noquote() << QStringLiteral("[instalador] não consegui copiar o novo; volto o anterior");
        QFile::rename(guardado, atual);
        return Troca::NaoCopiou;
    }

    // Adds owner read/write and execute bits, because the copy must be runnable.
    QFile::setPermissions(atual, infoNovo.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                     | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    qInfo().noquote() << QStringLiteral("[instalador] instalador trocado pelo que veio na atualização");

    // Removed only after success, so a failed copy keeps instalador-novo.
    QDir(pastaNova(pasta)).removeRecursively();
    return Troca::Trocada;
}

} // namespace Instalador

void trocarInstaladorSeHouverNovo()
{
    Instalador::trocarEm(Instalador::pastaDoSistema());
}

} // namespace BrivelVersao
