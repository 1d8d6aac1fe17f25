/*
 * Opens, tests and probes connections to the shared archive's PostgreSQL server through Qt's QPSQL
 * driver. abrir resolves the name and can knock on the port first. It then reads the server's TLS
 * before any password, lets ConfiancaServidor choose sslmode and root, and logs in through entrar.
 * When the login fails, abrir narrows the cause step by step: timeout, pg_hba.conf, maintenance
 * databases, the port again, then FATAL. sondar does the look-up and the port check without
 * blocking, through Sonda. Time limits and the resolver are globals that definirTempos and
 * usarResolvedor replace.
 */
#include "compartilhado/servidor_arquivo.h"

#include "compartilhado/confianca_servidor.h"
#include "compartilhado/servidor_esquema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <QVariant>

namespace ServidorArquivo {

namespace {

// When set, it replaces both the DNS look-up and the parsing of literal addresses, in procurar and
// in Sonda alike.
Resolvedor g_resolvedor;
int g_procurarMs = 5000;
int g_portaMs = 5000;
int g_entrarS = 10;

const QString kDriver = QStringLiteral("QPSQL");

QList<QHostAddress> procurar(const QString &nome)
{
    if (g_resolvedor)
        return g_resolvedor(nome);
    QHostAddress literal;
    // A literal IP address is returned at once, without any look-up.
    if (literal.setAddress(nome))
        return {literal};
    QList<QHostAddress> enderecos;
    QEventLoop espera;
    QHostInfo::lookupHost(nome, &espera, [&](const QHostInfo &info) {
        enderecos = info.addresses();
        espera.quit();
    });
    // Either the answer or this timer ends the wait, and on a timeout the list stays empty. The
    // callback's context is the local loop, so a late answer is dropped once the loop is
    // destroyed.
    QTimer::singleShot(g_procurarMs, &espera, &QEventLoop::quit);
    // Keyboard and mouse input is held back during the wait, while other events keep running.
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    return enderecos;
}

enum class Porta { Atendeu, Recusou, Silencio };

// Tries the addresses in turn; `qual` gets the one that answered.
Porta tentarPorta(const QList<QHostAddress> &enderecos, int porta, QHostAddress *qual)
{
    // A single refusal makes the result Recusou. With two addresses where the first refuses and
    // the second stays silent, the result is Recusou and not Silencio.
    bool recusou = false;
    for (const QHostAddress &endereco : enderecos) {
        // An event loop rather than waitForConnected, which Qt does not promise to work on Windows.
        QTcpSocket socket;
        QEventLoop espera;
        QObject::connect(&socket, &QTcpSocket::connected, &espera, &QEventLoop::quit);
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &espera, &QEventLoop::quit);
        QTimer::singleShot(g_portaMs, &espera, &QEventLoop::quit);
        socket.connectToHost(endereco, quint16(porta));
        // The loop is skipped when connectToHost has already connected or failed on the spot.
        if (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState)
            espera.exec(QEventLoop::ExcludeUserInputEvents);
        if (socket.state() == QAbstractSocket::ConnectedState) {
            // Only the port is checked, so the socket is dropped without sending anything.
            socket.abort();
            if (qual)
                *qual = endereco;
            return Porta::Atendeu;
        }
        if (socket.error() == QAbstractSocket::ConnectionRefusedError)
            recusou = true;
        socket.abort();
    }
    return recusou ? Porta::Recusou : Porta::Silencio;
}

ServidorFalhas::Falha falhaDaPorta(Porta p)
{
    // Atendeu maps to Nenhuma, meaning no failure.
    return p == Porta::Recusou ? ServidorFalhas::Falha::Recusou : p == Porta::Silencio ? ServidorFalhas::Falha::NaoRespondeu : ServidorFalhas::Falha::Nenhuma;
}

// A value for libpq's connection string, quoted its way.
QString citado(const QString &valor)
{
    QString v = valor;
    // Backslashes are escaped before quotes so the quote's own escape is not doubled. For example,
    // C:\a'b becomes 'C:\\a\'b'.
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

bool entrar(const QString &nome, const ArquivoConfiguracao::Configuracao &c, const QString &banco,
            const QString &senha, const QHostAddress &endereco, const ConfiancaServidor::Decisao &seguranca,
            QString *erro)
{
    // The same name may be reused, so any older connection under it is closed first.
    fechar(nome);
    bool ok = false;
    // libpq reads its root from a file while it connects, and only then: one of this user's own, gone right after.
    QTemporaryFile raiz(QDir::tempPath() + QStringLiteral("/tarvela-servidor-XXXXXX.pem"));
    if (!seguranca.raiz.isEmpty()) {
        // A short write counts as a failure, so libpq never reads a cut-off certificate.
        if (!raiz.open() || raiz.write(seguranca.raiz) != seguranca.raiz.size() || !raiz.flush()) {
            if (erro)
                *erro = QStringLiteral("não foi possível gravar o certificado em %1").arg(QDir::tempPath());
            return false;
        }
        raiz.close();
    }
    {
        // The block ends the QSqlDatabase handle's life before fechar calls removeDatabase, which
        // needs no copy of the handle still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, nome);
        db.setHostName(c.servidor);
        db.setPort(c.porta);
        db.setDatabaseName(banco);
        db.setUserName(c.usuario);
        db.setPassword(senha);
        // A server that vanishes mid-query (a cable pulled) is given up after a few seconds, not minutes.
        QStringList opcoes = {QStringLiteral("connect_timeout=%1").arg(qMax(2, g_entrarS)),
                              QStringLiteral("keepalives_idle=30"), QStringLiteral("keepalives_interval=10"),
                              QStringLiteral("keepalives_count=3"), QStringLiteral("tcp_user_timeout=15000"),
                              QStringLiteral("application_name=Tarvela")};
        // With hostaddr, libpq connects to the address already checked, and `host` is still the
        // name it checks the certificate against.
        if (!endereco.isNull())
            opcoes << QStringLiteral("hostaddr=") + endereco.toString();
        // Never libpq's "prefer": TLS verified as decided, or plain text only where the user allowed it.
        opcoes << QStringLiteral("sslmode=") + seguranca.sslmode;
        if (!seguranca.raiz.isEmpty())
            opcoes << QStringLiteral("sslrootcert=") + citado(QDir::fromNativeSeparators(raiz.fileName()));
        // QPSQL expects its options separated by ';'.
        db.setConnectOptions(opcoes.join(QLatin1Char(';')));
        ok = db.open();
        // The open connection needs it no more; it stays in one place only (the caller's).
        db.setPassword(QString());
        // The server's notes ("already exists, skipping") would go to the console.
        if (ok)
            QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
        if (!ok && erro)
            *erro = db.lastError().databaseText().trimmed();
    }
    if (!ok)
        fechar(nome);
    return ok;
}

// Whether the login works on one of the server's own databases, and if so whether `banco` exists.
enum class Manutencao { SemAcesso, BancoExiste, BancoNaoExiste };

Manutencao perguntarAoServidor(const ArquivoConfiguracao::Configuracao &c, const QString &senha,
                               const QHostAddress &endereco, const ConfiancaServidor::Decisao &seguranca)
{
    const QString nome = QStringLiteral("tarvela_manutencao");
    // Tries postgres, then template1, and skips whichever equals the configured database, since
    // that login just failed. The first one that accepts the login decides the answer.
    for (const QString &base : {QStringLiteral("postgres"), QStringLiteral("template1")}) {
        if (base == c.banco || !entrar(nome, c, base, senha, endereco, seguranca, nullptr))
            continue;
        // If the pg_database query fails, the answer stays BancoExiste.
        bool existe = true;
        {
            // database(nome, false) takes the already open connection without trying to open it
            // again.
            QSqlQuery q(QSqlDatabase::database(nome, false));
            q.prepare(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"));
            q.addBindValue(c.banco);
            if (q.exec() && q.next())
                existe = q.value(0).toLongLong() > 0;
        }
        fechar(nome);
        return existe ? Manutencao::BancoExiste : Manutencao::BancoNaoExiste;
    }
    return Manutencao::SemAcesso;
}

// Follows the look-up and the port without waiting; deletes itself once it has answered.
class Sonda : public QObject
{
public:
    // Parented to the caller's object, so it is destroyed with that object if the object goes
    // first.
    Sonda(const ArquivoConfiguracao::Configuracao &c, QObject *pai, std::function<void(ServidorFalhas::Diagnostico)> pronto)
        : QObject(pai), c_(c), pronto_(std::move(pronto))
    {
    }

    void iniciar()
    {
        QHostAddress literal;
        if (g_resolvedor) {
            comEnderecos(g_resolvedor(c_.servidor));
        } else if (literal.setAddress(c_.servidor)) {
            comEnderecos({literal});
        } else {
            // If the look-up has not answered within g_procurarMs, the result is NaoEncontrado.
            // feito_ in terminar makes sure only the first outcome counts.
            QTimer::singleShot(g_procurarMs, this, [this] { terminar(ServidorFalhas::Falha::NaoEncontrado); });
            QHostInfo::lookupHost(c_.servidor, this, [this](const QHostInfo &info) { comEnderecos(info.addresses()); });
        }
    }

private:
    void comEnderecos(const QList<QHostAddress> &enderecos)
    {
        if (enderecos.isEmpty()) {
            terminar(ServidorFalhas::Falha::NaoEncontrado);
            return;
        }
        enderecos_ = enderecos;
        proxima();
    }

    void proxima()
    {
        if (socket_) {
            socket_->abort();
            // deleteLater rather than delete, because this may run inside that same socket's own
            // signal.
            socket_->deleteLater();
            socket_ = nullptr;
        }
        if (indice_ >= enderecos_.size()) {
            // Every address has been tried: Recusou if any of them refused, otherwise
            // NaoRespondeu.
            terminar(recusou_ ? ServidorFalhas::Falha::Recusou : ServidorFalhas::Falha::NaoRespondeu);
            return;
        }
        // Each socket's callbacks carry their attempt number. If address 1 fails at 1 s, attempt 2
        // starts, and address 1's timer firing later sees 1 ≠ 2 and does nothing.
        const int tentativa = ++tentativa_;
        socket_ = new QTcpSocket(this);
        connect(socket_, &QTcpSocket::connected, this, [this] { terminar(ServidorFalhas::Falha::Nenhuma); });
        connect(socket_, &QTcpSocket::errorOccurred, this, [this, tentativa](QAbstractSocket::SocketError erro) {
            if (tentativa != tentativa_)
                return;
            recusou_ = recusou_ || erro == QAbstractSocket::ConnectionRefusedError;
            ++indice_;
            proxima();
        });
        QTimer::singleShot(g_portaMs, this, [this, tentativa] {
            if (tentativa != tentativa_)
                return;
            ++indice_;
            proxima();
        });
        socket_->connectToHost(enderecos_.at(indice_), quint16(c_.porta));
    }

    void terminar(ServidorFalhas::Falha falha)
    {
        if (feito_)
            return;
        feito_ = true;
        // Raising the counter makes every pending timer and error handler stale.
        ++tentativa_;
        if (socket_)
            socket_->abort();
        // Deletion is only scheduled, so `this` is still alive while pronto_ runs just after.
        deleteLater();
        pronto_(ServidorFalhas::diagnostico(falha, c_));
    }

    ArquivoConfiguracao::Configuracao c_;
    std::function<void(ServidorFalhas::Diagnostico)> pronto_;
    QList<QHostAddress> enderecos_;
    QTcpSocket *socket_ = nullptr;
    int indice_ = 0;
    int tentativa_ = 0;
    bool recusou_ = false;
    bool feito_ = false;
};

} // namespace

void fechar(const QString &nome)
{
    if (!QSqlDatabase::contains(nome))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(nome, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

bool abrir(const QString &nome, const ArquivoConfiguracao::Configuracao &c, const QString &senha, bool sondar,
           ServidorFalhas::Diagnostico *d, ServidorTls::Autenticacao *autenticacao)
{
    // Always returns false. It fills `d` only when the caller passed one.
    auto falhar = [&](ServidorFalhas::Falha falha, const QString &detalhe = QString()) {
        if (d)
            *d = ServidorFalhas::diagnostico(falha, c, detalhe);
        return false;
    };
    if (!QSqlDatabase::isDriverAvailable(kDriver))
        return falhar(ServidorFalhas::Falha::SemDriver);
    if (c.servidor.trimmed().isEmpty())
        return falhar(ServidorFalhas::Falha::SemEndereco);

    QList<QHostAddress> enderecos;
    QHostAddress endereco;
    // With `sondar`, the port check picks the address that answered. Without it, `endereco` stays
    // null and the TLS loop below tries each address in turn.
    if (sondar) {
        enderecos = procurar(c.servidor);
        if (enderecos.isEmpty())
            return falhar(ServidorFalhas::Falha::NaoEncontrado);
        const Porta porta = tentarPorta(enderecos, c.porta, &endereco);
        if (porta != Porta::Atendeu)
            return falhar(falhaDaPorta(porta));
    } else {
        enderecos = procurar(c.servidor);
        if (enderecos.isEmpty())
            return falhar(ServidorFalhas::Falha::NaoEncontrado);
    }

    // Before any password: what the server shows, judged against what this computer trusts. The login then goes
    // to that same address, and libpq checks the certificate again itself.
    ServidorTls::Leitura leitura;
    // Stops at the first address that answers. When none answer, `endereco` ends as the last one
    // tried and `leitura` as its SemResposta.
    for (const QHostAddress &tentado : endereco.isNull() ? enderecos : QList<QHostAddress>{endereco}) {
        ServidorTls::Pedido pedido;
        pedido.endereco = tentado;
        pedido.porta = c.porta;
        pedido.nome = c.servidor.trimmed();
        pedido.autoridades = QSslCertificate::fromData(c.autoridade, QSsl::Pem);
        // The user, database and plain-text question go out only when the caller asked for the
        // authentication method.
        if (autenticacao) {
            pedido.usuario = c.usuario;
            pedido.banco = c.banco;
            pedido.perguntarSemTls = c.semCriptografia;
            // The user's name goes only to a server already found trustworthy.
            pedido.podeContinuar = [&c](const ServidorTls::Leitura &ateAqui) {
                return ConfiancaServidor::decidir(c, ateAqui).diagnostico.ok();
            };
        }
        leitura = ServidorTls::lerAgora(pedido, g_portaMs);
        endereco = tentado;
        if (leitura.resposta != ServidorTls::Resposta::SemResposta)
            break;
    }
    // The decision is made on the last reading, even when no address answered.
    const ConfiancaServidor::Decisao seguranca = ConfiancaServidor::decidir(c, leitura);
    if (!seguranca.diagnostico.ok()) {
        if (d)
            *d = seguranca.diagnostico;
        return false;
    }
    if (autenticacao)
        *autenticacao = leitura.autenticacao;

    // Times the login, so a failure that took about as long as the time limit can be read as a
    // timeout.
    QElapsedTimer relogio;
    relogio.start();
    QString erro;
    if (entrar(nome, c, c.banco, senha, endereco, seguranca, &erro)) {
        QSqlQuery q(QSqlDatabase::database(nome, false));
        // A server whose encoding is not UTF8 is refused and closed, with its encoding as the
        // detail. The query is released before fechar.
        if (q.exec(QStringLiteral("SHOW server_encoding")) && q.next()
            && q.value(0).toString().compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0) {
            const QString codificacao = q.value(0).toString();
            q = QSqlQuery();
            fechar(nome);
            return falhar(ServidorFalhas::Falha::Codificacao, codificacao);
        }
        if (d)
            *d = ServidorFalhas::Diagnostico();
        return true;
    }

    // A login that ran out of time: the computer took the connection but the server never answered.
    // libpq counts its time limit in whole seconds of the clock, so it may end up to a second early;
    // its own words for it are not translated on most installations.
    if (relogio.elapsed() >= (qMax(2, g_entrarS) - 1) * 1000 - 250 || erro.contains(QLatin1String("timeout expired")))
        return falhar(ServidorFalhas::Falha::NaoRespondeu);
    // The file's name is the same in every language of the server's messages.
    if (erro.contains(QLatin1String("pg_hba.conf")))
        return falhar(ServidorFalhas::Falha::ComputadorNaoAutorizado);
    // Logins to maintenance databases tell a missing database apart from a login that works but
    // lacks rights to it.
    switch (perguntarAoServidor(c, senha, endereco, seguranca)) {
    case Manutencao::BancoNaoExiste:
        return falhar(ServidorFalhas::Falha::BancoNaoExiste);
    case Manutencao::BancoExiste:
        return falhar(ServidorFalhas::Falha::SemPermissao, erro);
    case Manutencao::SemAcesso:
        break;
    }
    // Either the login is refused, or the server went away since it was found.
    if (enderecos.isEmpty())
        enderecos = procurar(c.servidor);
    if (enderecos.isEmpty())
        return falhar(ServidorFalhas::Falha::NaoEncontrado);
    // The port is checked again, to tell a server gone since the first check from a refused login.
    const Porta porta = tentarPorta(enderecos, c.porta, nullptr);
    if (porta != Porta::Atendeu)
        return falhar(falhaDaPorta(porta));
    // With pg_hba.conf already ruled out, a FATAL message is read as a wrong password.
    if (erro.contains(QLatin1String("FATAL")))
        return falhar(ServidorFalhas::Falha::SenhaErrada);
    return falhar(ServidorFalhas::Falha::Outra, erro);
}

void sondar(const ArquivoConfiguracao::Configuracao &c, QObject *contexto, std::function<void(ServidorFalhas::Diagnostico)> pronto)
{
    if (!QSqlDatabase::isDriverAvailable(kDriver) || c.servidor.trimmed().isEmpty()) {
        const ServidorFalhas::Falha falha = c.servidor.trimmed().isEmpty() ? ServidorFalhas::Falha::SemEndereco : ServidorFalhas::Falha::SemDriver;
        const ServidorFalhas::Diagnostico d = ServidorFalhas::diagnostico(falha, c);
        // Early failures also go through a zero timer, so `pronto` is always called later from the
        // event loop, never inside sondar.
        QTimer::singleShot(0, contexto, [pronto, d] { pronto(d); });
        return;
    }
    (new Sonda(c, contexto, std::move(pronto)))->iniciar();
}

Teste testar(const ArquivoConfiguracao::Configuracao &c, const QString &senha)
{
    const QString nome = QStringLiteral("tarvela_teste_da_conexao");
    Teste t;
    // Opens with the port check and fills the authentication method, so the test reports both.
    if (!abrir(nome, c, senha, true, &t.diagnostico, &t.autenticacao))
        return t;
    {
        QSqlDatabase db = QSqlDatabase::database(nome, false);
        QSqlQuery q(db);
        // to_regclass is checked first, so a missing table leaves the count at its default instead
        // of running a failing query.
        if (q.exec(QStringLiteral("SELECT to_regclass('consultas') IS NOT NULL")) && q.next() && q.value(0).toBool()
            && q.exec(QStringLiteral("SELECT count(*) FROM consultas")) && q.next())
            t.consultas = q.value(0).toLongLong();
        // pg_stat_ssl's row for this session tells whether the connection is actually encrypted.
        t.criptografada = q.exec(QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()")) && q.next()
                          && q.value(0).toBool();
        q = QSqlQuery();
        // Runs on the same open connection and may fill t.diagnostico.
        ServidorEsquema::preparar(db, c, true, &t.diagnostico);
    }
    // Closed after the handle's block has ended, for the same reason as in entrar.
    fechar(nome);
    return t;
}

void usarResolvedor(const Resolvedor &resolvedor)
{
    g_resolvedor = resolvedor;
}

void definirTempos(int procurarMs, int portaMs, int entrarS)
{
    // Each time limit is clamped to at least 1 ms. The login is clamped to at least 2 s, the same
    // floor entrar and abrir apply.
    g_procurarMs = qMax(1, procurarMs);
    g_portaMs = qMax(1, portaMs);
    g_entrarS = qMax(2, entrarS);
}

} // namespace ServidorArquivo
