#pragma once

#include <QString>
#include <QStringList>

// Desktop and start-menu shortcuts made on the first start after an installation.
namespace Atalhos {

// The launcher's file name, the same as the Linux package's own: the desktop then shows one entry.
inline constexpr char nomeDoLancador[] = "tarvela.desktop";

// True when a system data folder (the package's) already holds the launcher.
bool haLancadorDoSistema();

// A PowerShell single-quoted literal: every ' doubled.
QString aspasPowerShell(const QString &texto);

// The PowerShell command that makes Tarvela.lnk on the desktop and in the start menu's programs
// folder; `programa` and `pasta` with native separators.
QString comandoPowerShell(const QString &programa, const QString &pasta);

// Arguments of "powershell" for that command, in order.
QStringList argumentosPowerShell(const QString &comando);

// A freedesktop launcher for the program started in `pasta`, showing the image `icone`.
QString entradaDesktop(const QString &programa, const QString &pasta, const QString &icone);

// Makes the shortcuts once per data folder, and only when the updater's "instalador" folder lies
// beside the program; then stores "atalho_criado" = "1". True when they were made now.
bool criarNaPrimeiraVez();

} // namespace Atalhos
