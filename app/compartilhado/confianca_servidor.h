#pragma once

#include "compartilhado/arquivo_configuracao.h"
#include "compartilhado/servidor_falhas.h"
#include "compartilhado/servidor_tls.h"

#include <QByteArray>
#include <QString>

// Whether the shared archive's server may be given the password, decided from what it showed before the login
// (ServidorTls) and this computer's settings, and how libpq must then check it again itself: against the chosen
// authority, against the certificate accepted at the first connection (verify-ca with it as the root, so an
// impostor is refused before the login), or in plain text when the user allowed it and the server has no TLS.
namespace ConfiancaServidor {

struct Decisao {
    ServidorFalhas::Diagnostico diagnostico;  // ok: go on and log in
    QString sslmode;                          // libpq's sslmode for the login
    QByteArray raiz;                          // PEM for libpq's sslrootcert; empty for none
};

Decisao decidir(const ArquivoConfiguracao::Configuracao &c, const ServidorTls::Leitura &leitura);

// True when the server is typed as an IP address: the certificate is then checked against the authority only
// (verify-ca), as a shop's certificate rarely names the address.
bool porEndereco(const ArquivoConfiguracao::Configuracao &c);

// The fingerprint of the certificate accepted in `c` (its first), empty when none.
QString impressaoAceita(const ArquivoConfiguracao::Configuracao &c);
// Whether the server's chain is the accepted one (its own certificate, byte for byte).
bool eAceita(const ArquivoConfiguracao::Configuracao &c, const QList<QSslCertificate> &cadeia);

// The PEM to keep when the user accepts `cadeia`.
QByteArray paraGuardar(const QList<QSslCertificate> &cadeia);

} // namespace ConfiancaServidor
