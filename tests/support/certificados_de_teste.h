#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Certificates made by a test with the openssl command, in a folder of their own: self-signed ones (as Debian's
// PostgreSQL has), and an authority with a server certificate it issued.
namespace Testes {

struct ParDeCertificado {
    QString certificado;  // PEM file
    QString chave;        // PEM file
    QByteArray pem() const;
};

class CertificadosDeTeste
{
public:
    CertificadosDeTeste();
    bool valido() const { return pasta_.isValid(); }

    // Self-signed, for localhost and 127.0.0.1, not an authority (CA:FALSE, no right to sign certificates). Empty files' names when openssl failed (see `erro`).
    ParDeCertificado autoassinado(const QString &nome);
    // A certificate authority (self-signed, CA:TRUE).
    ParDeCertificado autoridade(const QString &nome);
    // A server certificate issued by `autoridade`, naming `nomes` ("DNS:localhost", "IP:127.0.0.1").
    ParDeCertificado emitido(const ParDeCertificado &autoridade, const QString &nome, const QStringList &nomes);

    QString erro() const { return erro_; }

private:
    bool openssl(const QStringList &argumentos);
    QString caminho(const QString &nome) const { return pasta_.filePath(nome); }

    QTemporaryDir pasta_;
    QString erro_;
};

} // namespace Testes
