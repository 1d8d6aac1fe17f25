/*
 * Runs a copy of the current test executable as a second instance. The constructor copies the
 * executable into a temporary folder and marks it executable for its owner. executar starts that
 * copy in the folder with "--balcao" before the caller's arguments and returns its merged output.
 * ehOutroBalcao is the test at the start of main that recognises such a run from argv.
 */
#include "outro_balcao.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace Testes {

OutroBalcao::OutroBalcao()
{
    // If the temporary folder or the copy fails, programa_ stays empty and valido() reports false.
    if (!pasta_.isValid())
        return;
    const QString destino = pasta_.path() + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (QFile::copy(QCoreApplication::applicationFilePath(), destino)) {
        QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::ExeOwner);
        programa_ = destino;
    }
}

OutroBalcao::Saida OutroBalcao::executar(const QStringList &argumentos, const QProcessEnvironment &ambiente,
                                         int limiteMs) const
{
    Saida s;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(ambiente);
    p.setWorkingDirectory(pasta_.path());
    p.start(programa_, QStringList{QStringLiteral("--balcao")} + argumentos);
    // On timeout the child is killed and reaped. terminou stays false and codigo stays -1, but
    // whatever output it wrote is still returned.
    if (!p.waitForFinished(limiteMs)) {
        p.kill();
        p.waitForFinished();
    } else {
        s.terminou = p.exitStatus() == QProcess::NormalExit;
        s.codigo = p.exitCode();
    }
    s.texto = QString::fromUtf8(p.readAll());
    return s;
}

bool ehOutroBalcao(int argc, char **argv)
{
    return argc > 1 && qstrcmp(argv[1], "--balcao") == 0;
}

} // namespace Testes
