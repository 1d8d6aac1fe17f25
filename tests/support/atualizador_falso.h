#pragma once

#include <QString>

#include <functional>

// For the update hand-over: a stand-in for the separate updater, and a way to see the program quit.
namespace Testes {

// Writes `pastaPrograma`/instalador/instalador.exe: a shell script that, when started, writes the
// folder it runs in to "iniciado.txt" beside itself. Not executable, it cannot be started at all.
bool criarAtualizadorFalso(const QString &pastaPrograma, bool executavel = true);
// The file the fake updater writes when it runs.
QString marcaDoAtualizadorFalso(const QString &pastaPrograma);

// Runs the application's own event loop (QApplication::exec), calls `acao` once from inside it and
// returns exec's result: 0 when the code under test quit the application. After `limiteMs` the
// loop is ended with `codigoLimite` instead.
int rodarAplicacao(std::function<void()> acao, int limiteMs = 10000, int codigoLimite = 7);

} // namespace Testes
