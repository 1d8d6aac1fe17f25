#pragma once

#include <QString>

// The updater's files around the program folder, and the swap of a new updater left by an update.
namespace BrivelVersao::Instalador {

// Absolute path of the folder that holds the running executable, with "/" separators.
QString pastaDoSistema();

QString atualizador(const QString &pasta);    // pasta + "/instalador/instalador.exe"
QString anterior(const QString &pasta);       // pasta + "/instalador/instalador-anterior.exe"
QString pastaNova(const QString &pasta);      // pasta + "/instalador-novo"
QString novo(const QString &pasta);           // pasta + "/instalador-novo/instalador.exe"

enum class Troca {
    Nada,       // no usable new updater
    Igual,      // the new one equals the current one; only "instalador-novo" was removed
    Trocada,    // the new one is in place, the old one kept as "instalador-anterior.exe"
    NaoGuardou, // the current one could not be moved aside; everything left for the next start
    NaoCopiou,  // the copy failed; the previous one was moved back, "instalador-novo" kept
};

// The swap in the program folder `pasta`; its only traces are the "[instalador]" log lines.
Troca trocarEm(const QString &pasta);

} // namespace BrivelVersao::Instalador
