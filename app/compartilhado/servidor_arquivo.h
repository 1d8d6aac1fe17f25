#pragma once

#include "compartilhado/servidor_falhas.h"
#include "compartilhado/servidor_tls.h"

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

class QObject;

// Connections to the shared archive's PostgreSQL server, through Qt's driver ("QPSQL"), with a plain
// reason for every failure. The reason is found step by step (the name, the port, the login, the
// database), so it never depends on the language of the server's messages.
namespace ServidorArquivo {

// Opens the connection `nome`. With `sondar`, the name is looked up and the port tried first; without, the
// caller did that already (`sondar` below). Either way the server's TLS and certificate are read and judged
// (ConfiancaServidor) before the password leaves: a server that is not trusted gets no login at all. With
// `autenticacao`, the way of login the server asks for is learned on that same reading (no password sent).
bool abrir(const QString &nome, const ArquivoConfiguracao::Configuracao &c, const QString &senha, bool sondar,
           ServidorFalhas::Diagnostico *d, ServidorTls::Autenticacao *autenticacao = nullptr);
void fechar(const QString &nome);

// The look-up and the port, without waiting: `pronto` gets an empty diagnosis when the port answered.
// Nothing is called once `contexto` is gone.
void sondar(const ArquivoConfiguracao::Configuracao &c, QObject *contexto, std::function<void(ServidorFalhas::Diagnostico)> pronto);

// "Testar a conexão": a connection of its own, the tables tried in a transaction that is undone, closed at
// the end. `consultas` is how many the server holds, -1 when its tables are not made yet.
struct Teste {
    ServidorFalhas::Diagnostico diagnostico;
    qint64 consultas = -1;
    // How the server asked for the login ("password" sends the password itself, inside the connection).
    ServidorTls::Autenticacao autenticacao = ServidorTls::Autenticacao::NaoPerguntada;
    // Whether the server says (pg_stat_ssl) that this connection is encrypted.
    bool criptografada = false;
};
Teste testar(const ArquivoConfiguracao::Configuracao &c, const QString &senha);

// Finding the server's addresses. The system's resolver unless code puts another in place (tests, which
// must not reach a name server).
using Resolvedor = std::function<QList<QHostAddress>(const QString &nome)>;
void usarResolvedor(const Resolvedor &resolvedor);

// Time limits of the look-up and the port (ms) and of the login (s, at least 2): 5000, 5000, 10 by default.
void definirTempos(int procurarMs, int portaMs, int entrarS);

} // namespace ServidorArquivo
