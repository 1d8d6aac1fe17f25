/*
 * Makes certificate and key files with the openssl command in a temporary folder, each named from
 * `nome` plus ".crt", ".key", ".csr" or ".ext". Each maker builds its paths, runs openssl through
 * one helper that keeps the failure text in erro_, and returns an empty pair on failure. emitido
 * needs a pair from autoridade: it writes an extension file, makes a request with a new key, then
 * signs it with the authority's key.
 */
#include "certificados_de_teste.h"

#include <QFile>
#include <QProcess>

namespace Testes {

QByteArray ParDeCertificado::pem() const
{
    QFile f(certificado);
    // Empty when the file cannot be opened, as with the empty pair returned after a failure.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

CertificadosDeTeste::CertificadosDeTeste() = default;

bool CertificadosDeTeste::openssl(const QStringList &argumentos)
{
    QProcess p;
    // Merged so the error text read below also holds what openssl wrote to stderr.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"), argumentos);
    // Waits up to 60 seconds; a crash, a non-zero exit or a program that never started all count
    // as failure.
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        erro_ = QStringLiteral("openssl %1: %2").arg(argumentos.value(0), QString::fromLocal8Bit(p.readAll()));
    return ok;
}

ParDeCertificado CertificadosDeTeste::autoassinado(const QString &nome)
{
    // Reusing a name overwrites that name's earlier files.
    const ParDeCertificado par{caminho(nome + QStringLiteral(".crt")), caminho(nome + QStringLiteral(".key"))};
    // -nodes leaves the key unencrypted, so a server can load it without a passphrase.
    if (!openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                  QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                  QStringLiteral("/CN=") + nome, QStringLiteral("-addext"),
                  QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1"),
                  // As a server's own certificate usually is: not an authority, no right to sign others.
                  QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:FALSE"), QStringLiteral("-addext"),
                  QStringLiteral("keyUsage=digitalSignature,keyEncipherment"), QStringLiteral("-keyout"), par.chave,
                  QStringLiteral("-out"), par.certificado}))
        return {};
    return par;
}

ParDeCertificado CertificadosDeTeste::autoridade(const QString &nome)
{
    const ParDeCertificado par{caminho(nome + QStringLiteral(".crt")), caminho(nome + QStringLiteral(".key"))};
    // keyCertSign is what lets this certificate sign the ones emitido makes.
    if (!openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                  QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-subj"),
                  QStringLiteral("/CN=") + nome, QStringLiteral("-addext"),
                  QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                  QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"), QStringLiteral("-keyout"), par.chave,
                  QStringLiteral("-out"), par.certificado}))
        return {};
    return par;
}

ParDeCertificado CertificadosDeTeste::emitido(const ParDeCertificado &autoridade, const QString &nome,
                                              const QStringList &nomes)
{
    const ParDeCertificado par{caminho(nome + QStringLiteral(".crt")), caminho(nome + QStringLiteral(".key"))};
    const QString pedido = caminho(nome + QStringLiteral(".csr"));
    const QString extensoes = caminho(nome + QStringLiteral(".ext"));
    {
        // The scope closes the file, flushing it, before openssl reads it.
        QFile f(extensoes);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(QStringLiteral("basicConstraints=CA:FALSE\nsubjectAltName=%1\n").arg(nomes.join(QLatin1Char(','))).toUtf8());
    }
    // The signing step runs only when the request succeeded; -CAcreateserial makes a serial file
    // for the authority if it has none.
    if (!openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                  QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=") + nome,
                  QStringLiteral("-keyout"), par.chave, QStringLiteral("-out"), pedido})
        || !openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), pedido, QStringLiteral("-CA"),
                     autoridade.certificado, QStringLiteral("-CAkey"), autoridade.chave, QStringLiteral("-CAcreateserial"),
                     QStringLiteral("-days"), QStringLiteral("30"), QStringLiteral("-extfile"), extensoes,
                     QStringLiteral("-out"), par.certificado}))
        return {};
    return par;
}

} // namespace Testes
