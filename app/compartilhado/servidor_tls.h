#pragma once

#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

#include <functional>

class QObject;

// What the shared archive's server shows before anyone logs in, read on a connection of our own: whether it
// speaks TLS (PostgreSQL's SSLRequest), and with which certificates (a TLS handshake that sends no credentials).
// On request, once the certificate is known to be the expected one, also how the server wants the login made:
// the first answer to a start-up message naming the user and the database. No password is ever sent; the
// connection is dropped there.
namespace ServidorTls {

enum class Resposta {
    SemResposta,  // nothing usable came back (see `erro`, `esgotou`)
    Tls,
    SemTls,       // the server answered "N": it takes only plain text
};

// The server's first answer to the start-up message.
enum class Autenticacao {
    NaoPerguntada,
    Nenhuma,      // "trust": in without a password
    SenhaAberta,  // "password": the password itself, in clear inside the connection
    Md5,
    Scram,        // "scram-sha-256": the password never crosses the network
    Outra,
    Recusada,     // an error before any login (pg_hba.conf, a missing database, ...)
};

struct Leitura;

struct Pedido {
    QHostAddress endereco;
    int porta = 5432;
    QString nome;  // the name typed, checked against the certificate when `autoridades` is given
    // When given, the chain is also checked against them, and `errosDaCadeia` says what failed.
    QList<QSslCertificate> autoridades;
    // With a user: after the handshake, and only when `podeContinuar` accepts what was read so far (the chain),
    // the start-up message.
    QString usuario;
    QString banco;
    std::function<bool(const Leitura &ateAqui)> podeContinuar;
    // On a server without TLS, ask the way of login as well (the user allowed plain text).
    bool perguntarSemTls = false;
};

struct Leitura {
    Resposta resposta = Resposta::SemResposta;
    QList<QSslCertificate> cadeia;  // as the server sent it, its own certificate first
    QList<QSslError> errosDaCadeia;
    Autenticacao autenticacao = Autenticacao::NaoPerguntada;
    bool esgotou = false;
    QString erro;
};

// Without waiting: `pronto` is called once, never after `contexto` is gone.
void ler(const Pedido &pedido, int limiteMs, QObject *contexto, std::function<void(const Leitura &)> pronto);
// The same, waiting in a local loop that takes no user input.
Leitura lerAgora(const Pedido &pedido, int limiteMs);

// The certificate's SHA-256 fingerprint, as "AB:CD:...:EF" (32 pairs).
QString impressao(const QSslCertificate &certificado);
// The certificates libpq needs as its root to accept this chain: the server's own when it signed itself, or the
// chain up to a root the server also sent. Empty when the chain's root was not sent.
QList<QSslCertificate> ancora(const QList<QSslCertificate> &cadeia);

} // namespace ServidorTls
