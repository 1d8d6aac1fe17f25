#pragma once

#include <QString>

// Where the shared archive lies: a PostgreSQL server of the shop, set on the settings screen and kept in
// this computer's settings, with what makes it trusted (a certificate authority chosen by the shop, or the
// server's certificate accepted at the first connection) and whether plain text was allowed. The password is
// never here: it lives in the credential store (Cofre).
namespace ArquivoConfiguracao {

struct Configuracao {
    bool ligado = false;
    QString servidor;  // host name or IP address
    int porta = 5432;
    QString banco = QStringLiteral("tarvela");
    QString usuario = QStringLiteral("tarvela");
    QString balcao;  // this counter's name; empty means the computer's name
    // "Permitir sem criptografia": a server that offers no TLS is used in plain text (a shop's trusted network).
    bool semCriptografia = false;
    // PEM of the certificate authority the shop chose: the server is then verified against it (by name, or by
    // the authority alone when the server is typed as an address). Empty: trust on first use.
    QByteArray autoridade;
    // PEM of the server's certificates accepted at the first connection, its own first (then up to the root it
    // sent, when it did not sign itself). Empty: none accepted yet.
    QByteArray certificado;

    bool operator==(const Configuracao &o) const
    {
        return ligado == o.ligado && servidor == o.servidor && porta == o.porta && banco == o.banco
            && usuario == o.usuario && balcao == o.balcao && semCriptografia == o.semCriptografia
            && autoridade == o.autoridade && certificado == o.certificado;
    }
    bool operator!=(const Configuracao &o) const { return !(*this == o); }
};

// The name under which the server's password is kept in the credential store.
inline constexpr char kNomeDaSenha[] = "arquivo_compartilhado";

// Read from and written to cfg_app (texts trimmed, the port clamped to 1..65535).
Configuracao lerConfiguracao();
void salvarConfiguracao(const Configuracao &c);

// The name recorded with each consultation sent from here.
QString nomeDoBalcao(const Configuracao &c);
QString nomeDoComputador();

} // namespace ArquivoConfiguracao
