/*
 * Fakes the separate updater as a shell script whose only effect is a marker file, and runs the
 * event loop under a deadline so a test can tell a quit from a timeout.
 */
#include "atualizador_falso.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace Testes {

bool criarAtualizadorFalso(const QString &pastaPrograma, bool executavel)
{
    const QString pasta = pastaPrograma + QStringLiteral("/instalador");
    if (!QDir().mkpath(pasta))
        return false;
    QFile script(pasta + QStringLiteral("/instalador.exe"));
    // The marker is written relative to the script's working directory, and pwd -P prints that
    // directory with symlinks resolved.
    if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\npwd -P > iniciado.txt\n") < 0)
        return false;
    script.close();
    QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    // Without these bits the script cannot be started at all.
    if (executavel)
        p |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    return script.setPermissions(p);
}

QString marcaDoAtualizadorFalso(const QString &pastaPrograma)
{
    return pastaPrograma + QStringLiteral("/instalador/iniciado.txt");
}

int rodarAplicacao(std::function<void()> acao, int limiteMs, int codigoLimite)
{
    // A quit caused by the last window closing would hide whether the code under test quit.
    const bool antes = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Queued with zero delay, so `acao` runs only once exec() is running and a quit it causes ends
    // this loop.
    QTimer::singleShot(0, qApp, std::move(acao));
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, qApp, [codigoLimite] { QCoreApplication::exit(codigoLimite); });
    limite.start(limiteMs);
    const int codigo = QApplication::exec();
    // Restored only after exec() returns.
    QGuiApplication::setQuitOnLastWindowClosed(antes);
    return codigo;
}

} // namespace Testes
