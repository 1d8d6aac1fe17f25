#pragma once

#include <QString>

#include <functional>

// Secrets kept by name in the system's credential store (the Windows Credential Manager, the desktop's
// keyring on Linux), never in the database or in any file of the program. Every call waits for the store
// (at most the time limit) and answers at once to its caller.
namespace Cofre {

enum class Resultado {
    Ok,
    NaoEncontrado,  // nothing kept under that name
    SemCofre,       // no store on this computer, or it refused or did not answer: nothing was kept or read
};

// The texts that come back in `erro` are in Portuguese, for the user.
Resultado guardar(const QString &nome, const QString &segredo, QString *erro = nullptr);
Resultado ler(const QString &nome, QString *segredo, QString *erro = nullptr);
Resultado apagar(const QString &nome, QString *erro = nullptr);

// The store behind the three calls. The system's one is used unless code puts another in place (tests).
struct Armazem {
    std::function<Resultado(const QString &nome, const QString &segredo, QString *erro)> guardar;
    std::function<Resultado(const QString &nome, QString *segredo, QString *erro)> ler;
    std::function<Resultado(const QString &nome, QString *erro)> apagar;
};
void usarArmazem(const Armazem &armazem);
void usarArmazemDoSistema();
Armazem armazemEmUso();

// The system's store through QtKeychain, the secrets filed under `servico`.
Armazem armazemDoSistema(const QString &servico = QStringLiteral("Tarvela"));

// The Portuguese text for one of QtKeychain's error codes (its own texts are English, often "Unknown error").
QString textoDoErro(int codigoDoCofre);

// How long a call waits for the system's store; 10 s unless changed.
void definirTempoLimite(int ms);

} // namespace Cofre
