#pragma once

#include <string>
#include <vector>

// A Windows command line from a list of arguments, free of Qt so that the cross-built checks pass
// it through the real CreateProcessW and CommandLineToArgvW under Wine. The rule is QProcess's own
// for its argument lists, so a line handed to QProcess as native arguments is the one it would
// have built. Windows only: the shortcuts' PowerShell start uses it.
namespace LinhaDeComandoWindows {

// One argument as the program will read it back: every " escaped and the backslashes right before
// it doubled; in quotes when it is empty or holds a blank or a tab, the closing quote going before
// any backslashes at its end.
std::wstring argumento(const std::wstring &texto);

// The arguments, each as above, separated by one space: what follows the program on the line.
std::wstring argumentos(const std::vector<std::wstring> &lista);

} // namespace LinhaDeComandoWindows
