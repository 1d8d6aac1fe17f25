#pragma once

#include "compartilhado/arquivo_configuracao.h"

#include <QString>

// Why the shared archive's server could not be used, and what the user reads about it.
namespace ServidorFalhas {

enum class Falha {
    Nenhuma,
    SemDriver,                // Qt's PostgreSQL driver is missing from this installation
    SemEndereco,              // no server typed
    NaoEncontrado,            // the name is not known on the network
    NaoRespondeu,             // nothing answered in time
    Recusou,                  // the computer answered, but nothing takes connections on that port
    SenhaErrada,              // the server refused the user or the password
    BancoNaoExiste,           // the database is not on the server
    SemPermissao,             // the user may not enter the database, create the tables or write in them
    ComputadorNaoAutorizado,  // the server's access rules (pg_hba.conf) leave this computer out
    Codificacao,              // the database is not UTF8
    SemCriptografia,          // the server offers no TLS, and plain text was not allowed
    CertificadoNovo,          // first connection: the server's certificate waits for the user's yes
    CertificadoMudou,         // the server shows another certificate than the one accepted: maybe an impostor
    SemRaiz,                  // the server's certificate comes from an authority it does not send: choose its file
    CertificadoRecusado,      // the certificate does not pass the chosen authority (or libpq refused it)
    Outra,
};

// The certificates behind a certificate's failure, for the question put to the user.
struct Certificados {
    QByteArray novo;            // PEM of what the server showed, to keep if the user accepts it
    QString impressaoNova;      // its SHA-256 fingerprint
    QString impressaoGuardada;  // the one accepted before (changed certificate)
};

struct Diagnostico {
    Falha falha = Falha::Nenhuma;
    QString mensagem;
    Certificados certificados;
    bool ok() const { return falha == Falha::Nenhuma; }
};

// The message for a failure, naming what the user typed; `detalhe` is the server's or the driver's own text,
// added where it helps. Never contains the password.
QString mensagem(Falha falha, const ArquivoConfiguracao::Configuracao &c, const QString &detalhe = QString());

Diagnostico diagnostico(Falha falha, const ArquivoConfiguracao::Configuracao &c, const QString &detalhe = QString());
// A certificate's failure, its message naming the fingerprints.
Diagnostico diagnostico(Falha falha, const ArquivoConfiguracao::Configuracao &c, const Certificados &certificados,
                        const QString &detalhe = QString());

} // namespace ServidorFalhas
