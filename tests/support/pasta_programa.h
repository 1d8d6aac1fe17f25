#pragma once

#include <QString>

// Each test program runs from an output folder of its own, which is also the program folder
// where the app keeps its data; these helpers give a test a clean one.
namespace Testes {

QString pastaDoPrograma();
// Closes the default connection and removes "db" and "db-backup" (files or folders) from the program folder.
void limparDados();

void fecharBanco();

} // namespace Testes
