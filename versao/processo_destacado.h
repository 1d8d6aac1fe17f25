#pragma once

#include <QString>
#include <QtGlobal>

// Starting the updater as a process of its own. On Windows it gets a console window of its own;
// elsewhere a plain detached start is all there is to it.
namespace BrivelVersao::Processo {

// The process-creation flags with CREATE_NO_WINDOW cleared and CREATE_NEW_CONSOLE set
// (ConsolePropria::flags).
quint32 flagsComConsolePropria(quint32 flags);

// Starts `programa` without arguments in `pasta`, not waiting for it; true when it started.
bool iniciarDestacado(const QString &programa, const QString &pasta);

} // namespace BrivelVersao::Processo
