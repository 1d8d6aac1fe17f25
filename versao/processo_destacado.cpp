#include "processo_destacado.h"

#include "console_propria.h"

#include <QProcess>

namespace BrivelVersao::Processo {

quint32 flagsComConsolePropria(quint32 flags)
{
    return ConsolePropria::flags(flags);
}

bool iniciarDestacado(const QString &programa, const QString &pasta)
{
    QProcess processo;
    processo.setProgram(programa);
    processo.setArguments({});
    processo.setWorkingDirectory(pasta);
#ifdef Q_OS_WIN
    // A GUI program's detached children get no console; the updater talks to the user in one.
    processo.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *argumentos) {
        argumentos->flags = flagsComConsolePropria(argumentos->flags);
    });
#endif
    return processo.startDetached();
}

} // namespace BrivelVersao::Processo
