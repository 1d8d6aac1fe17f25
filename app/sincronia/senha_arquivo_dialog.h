#pragma once

class QWidget;

// At start-up, when the shared archive is on and the credential store gave no password: asks for it, for
// this run only. A refusal leaves the program on this computer's file until the password is given in the
// settings screen.
namespace SenhaArquivoDialog {

// True when a password was typed (it is then in memory, for the connection).
bool pedir(QWidget *pai);

} // namespace SenhaArquivoDialog
