/*
 * Turns what a TLS probe of the server read into how the PostgreSQL connection must verify it: an
 * sslmode plus a root to trust, or a diagnostic for the user. decidir checks in order: no answer,
 * plain text (allowed only by setting), then the certificate chain. A chain is judged by the
 * shop's chosen authority when one is set, else by the certificate accepted earlier; with neither,
 * the user is asked to accept the one shown. The helpers read the accepted certificate from the
 * settings and give the PEM to store when the user accepts.
 */
#include "compartilhado/confianca_servidor.h"

#include <QHostAddress>

namespace ConfiancaServidor {

namespace {

using ServidorFalhas::Falha;

QByteArray pem(const QList<QSslCertificate> &certificados)
{
    QByteArray r;
    // The certificates' PEM blocks are joined in the chain's order.
    for (const QSslCertificate &c : certificados)
        r += c.toPem();
    return r;
}

// A server whose chain cannot be judged: what was shown, for the question to the user.
ServidorFalhas::Certificados mostrados(const ArquivoConfiguracao::Configuracao &c, const QList<QSslCertificate> &cadeia)
{
    ServidorFalhas::Certificados k;
    if (!cadeia.isEmpty())
        k.impressaoNova = ServidorTls::impressao(cadeia.first());
    k.novo = paraGuardar(cadeia);
    k.impressaoGuardada = impressaoAceita(c);
    return k;
}

// What the chosen authority's check found, leaving out the name when the server is typed as an address.
QStringList errosQueContam(const ArquivoConfiguracao::Configuracao &c, const QList<QSslError> &erros)
{
    QStringList r;
    for (const QSslError &e : erros) {
        // Only for a server typed as an address is a name mismatch dropped, since there is no host
        // name to match.
        if (porEndereco(c) && e.error() == QSslError::HostNameMismatch)
            continue;
        r << e.errorString();
    }
    return r;
}

} // namespace

bool porEndereco(const ArquivoConfiguracao::Configuracao &c)
{
    QHostAddress endereco;
    // setAddress accepts only IPv4 or IPv6 literals; a host name makes this false.
    return endereco.setAddress(c.servidor.trimmed());
}

QString impressaoAceita(const ArquivoConfiguracao::Configuracao &c)
{
    const QList<QSslCertificate> aceitos = QSslCertificate::fromData(c.certificado, QSsl::Pem);
    return aceitos.isEmpty() ? QString() : ServidorTls::impressao(aceitos.first());
}

bool eAceita(const ArquivoConfiguracao::Configuracao &c, const QList<QSslCertificate> &cadeia)
{
    const QList<QSslCertificate> aceitos = QSslCertificate::fromData(c.certificado, QSsl::Pem);
    // Only the server's own certificate, the first of each list, is compared, so other
    // certificates in the chain may change freely.
    return !aceitos.isEmpty() && !cadeia.isEmpty() && aceitos.first() == cadeia.first();
}

QByteArray paraGuardar(const QList<QSslCertificate> &cadeia)
{
    return pem(ServidorTls::ancora(cadeia));
}

Decisao decidir(const ArquivoConfiguracao::Configuracao &c, const ServidorTls::Leitura &leitura)
{
    Decisao d;
    // Every failure carries what the server showed and the accepted fingerprint, so the question
    // to the user can compare them.
    const auto falhar = [&](Falha falha, const QString &detalhe = QString()) {
        d.diagnostico = ServidorFalhas::diagnostico(falha, c, mostrados(c, leitura.cadeia), detalhe);
        return d;
    };
    switch (leitura.resposta) {
    case ServidorTls::Resposta::SemResposta:
        return falhar(leitura.esgotou ? Falha::NaoRespondeu : Falha::Outra, leitura.erro);
    case ServidorTls::Resposta::SemTls:
        if (!c.semCriptografia)
            return falhar(Falha::SemCriptografia);
        // Plain text is used only when the settings allow it; otherwise the missing TLS is a
        // failure.
        d.sslmode = QStringLiteral("disable");
        return d;
    case ServidorTls::Resposta::Tls:
        break;
    }
    if (leitura.cadeia.isEmpty())
        return falhar(Falha::Outra, QStringLiteral("o servidor não mostrou certificado"));

    if (!c.autoridade.trimmed().isEmpty()) {
        const QStringList erros = errosQueContam(c, leitura.errosDaCadeia);
        if (!erros.isEmpty())
            return falhar(Falha::CertificadoRecusado, erros.join(QStringLiteral("; ")));
        // verify-full also checks the host name; an address gets verify-ca, matching the name
        // errors skipped in errosQueContam.
        d.sslmode = porEndereco(c) ? QStringLiteral("verify-ca") : QStringLiteral("verify-full");
        // The trimmed PEM gets one closing newline before it becomes the root.
        d.raiz = c.autoridade.trimmed() + '\n';
        return d;
    }
    // A certificate accepted earlier is pinned as the root; a different first certificate from the
    // server fails as CertificadoMudou.
    if (!c.certificado.trimmed().isEmpty()) {
        if (!eAceita(c, leitura.cadeia))
            return falhar(Falha::CertificadoMudou);
        d.sslmode = QStringLiteral("verify-ca");
        d.raiz = c.certificado.trimmed() + '\n';
        return d;
    }
    // With no anchor in the chain there is nothing to accept; otherwise the chain is new and the
    // user is asked.
    if (ServidorTls::ancora(leitura.cadeia).isEmpty())
        return falhar(Falha::SemRaiz);
    return falhar(Falha::CertificadoNovo);
}

} // namespace ConfiancaServidor
