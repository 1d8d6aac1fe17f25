#include "servidor_falso.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace Testes {

namespace {

// Refuse to buffer absurd requests forever; the bureau's requests are a few hundred bytes.
constexpr qsizetype limiteCabecalho = 64 * 1024;
// Applies both to a declared Content-Length and to the running total of chunk sizes.
constexpr qsizetype limiteCorpo = 16 * 1024 * 1024;

// Reason phrase for the status line; an unlisted code still sends its own number, with the phrase
// "Status".
QByteArray frase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Header names and list tokens are compared case-insensitively.
bool mesmoNome(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first matching header wins; contarCabecalho shows whether there were repeats.
QByteArray valorDe(const Cabecalhos &cabecalhos, const QByteArray &nome)
{
    for (const auto &c : cabecalhos) {
        if (mesmoNome(c.first, nome))
            return c.second;
    }
    return QByteArray();
}

// Splits a comma list and trims each item, so "keep-alive, Upgrade" contains "upgrade".
bool temToken(const QByteArray &valor, const QByteArray &token)
{
    const QList<QByteArray> partes = valor.split(',');
    for (const QByteArray &p : partes) {
        if (mesmoNome(p.trimmed(), token))
            return true;
    }
    return false;
}

RespostaFalsa comTipo(int status, const QByteArray &tipo, const QByteArray &corpo)
{
    RespostaFalsa r;
    r.status = status;
    r.tipo = tipo;
    r.corpo = corpo;
    return r;
}

// Makes the next close of the socket send a TCP RST (linger on, time 0).
void reiniciarConexao(qintptr descritor)
{
    // A negative descriptor means the socket is already closed, so there is nothing to set.
    if (descritor < 0)
        return;
    linger l;
    l.l_onoff = 1;
    l.l_linger = 0;
#ifdef Q_OS_WIN
    ::setsockopt(SOCKET(descritor), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&l), sizeof l);
#else
    ::setsockopt(int(descritor), SOL_SOCKET, SO_LINGER, &l, sizeof l);
#endif
}

// Incompleta means wait for more bytes; Invalida means the connection is aborted.
enum class Leitura { Incompleta, Pronta, Invalida };

// Decodes a chunked body from `dados`; on success `consumidos` is the length of the whole body.
Leitura lerPedacos(const QByteArray &dados, qsizetype inicio, QByteArray *corpo, qsizetype *consumidos)
{
    // Example: "5\r\nhello\r\n0\r\n\r\n" gives size 5 and copies "hello", then size 0; the empty
    // line ends the trailers, corpo is "hello" and consumidos is 15.
    qsizetype pos = inicio;
    QByteArray saida;
    for (;;) {
        const qsizetype fim = dados.indexOf("\r\n", pos);
        if (fim < 0)
            return Leitura::Incompleta;
        bool ok = false;
        // Chunk extensions after ';' are ignored and the size is read as hex.
        const qsizetype tamanho = dados.mid(pos, fim - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        // The running limit is checked before the chunk's data has arrived, so a huge declared
        // size is refused at once instead of waited for.
        if (!ok || tamanho < 0 || saida.size() + tamanho > limiteCorpo)
            return Leitura::Invalida;
        pos = fim + 2;
        if (tamanho == 0) {
            // Trailers, if any, end with an empty line.
            for (;;) {
                const qsizetype f = dados.indexOf("\r\n", pos);
                if (f < 0)
                    return Leitura::Incompleta;
                const bool vazia = f == pos;
                pos = f + 2;
                if (vazia)
                    break;
            }
            *corpo = saida;
            *consumidos = pos - inicio;
            return Leitura::Pronta;
        }
        // The chunk's data and its CRLF must both be present; the two bytes after the data are
        // skipped without being checked.
        if (dados.size() < pos + tamanho + 2)
            return Leitura::Incompleta;
        saida += dados.mid(pos, tamanho);
        pos += tamanho + 2;
    }
}

} // namespace

// Absent and empty-valued headers both give an empty array; temCabecalho tells them apart.
QByteArray PedidoRecebido::cabecalho(const QByteArray &nome) const
{
    return valorDe(cabecalhos, nome);
}

bool PedidoRecebido::temCabecalho(const QByteArray &nome) const
{
    return contarCabecalho(nome) > 0;
}

int PedidoRecebido::contarCabecalho(const QByteArray &nome) const
{
    int n = 0;
    for (const auto &c : cabecalhos) {
        if (mesmoNome(c.first, nome))
            ++n;
    }
    return n;
}

RespostaFalsa RespostaFalsa::json(int status, const QByteArray &corpo)
{
    return comTipo(status, "application/json;charset=UTF-8", corpo);
}

RespostaFalsa RespostaFalsa::xml(int status, const QByteArray &corpo)
{
    return comTipo(status, "text/xml;charset=utf-8", corpo);
}

RespostaFalsa RespostaFalsa::texto(int status, const QByteArray &corpo)
{
    return comTipo(status, "text/plain;charset=utf-8", corpo);
}

RespostaFalsa RespostaFalsa::html(int status, const QByteArray &corpo)
{
    return comTipo(status, "text/html;charset=utf-8", corpo);
}

// The socket is aborted without a single byte being written.
RespostaFalsa RespostaFalsa::fecharSemResponder()
{
    RespostaFalsa r;
    r.fechar = true;
    return r;
}

// The full headers, including the whole body's Content-Length, are sent with only bytesDoCorpo
// bytes of the body, and then the connection is reset.
RespostaFalsa RespostaFalsa::cortada(const RespostaFalsa &inteira, qsizetype bytesDoCorpo)
{
    RespostaFalsa r = inteira;
    r.cortarNoCorpo = bytesDoCorpo;
    return r;
}

// A negative delay makes atender send nothing, so the connection stays busy for good.
RespostaFalsa RespostaFalsa::semResposta()
{
    RespostaFalsa r;
    r.atrasoMs = -1;
    return r;
}

// numero starts at 1 and follows acceptance order; entrada holds the bytes not yet parsed into a
// request.
struct ServidorFalso::Conexao {
    int numero = 0;
    QByteArray entrada;
    bool ocupada = false;   // a request of this connection waits for its answer
    bool encerrar = false;  // no more requests are read from it
};

ServidorFalso::ServidorFalso(QObject *parent)
    : QObject(parent)
{
    // Lets PedidoRecebido travel through queued connections and QSignalSpy.
    qRegisterMetaType<Testes::PedidoRecebido>();
    padrao_ = RespostaFalsa::texto(404, "Not Found");
}

ServidorFalso::~ServidorFalso()
{
    parar();
}

// Calling it again while listening does nothing; port 0 lets the system pick a free port, and a
// failed listen leaves the server inactive.
bool ServidorFalso::iniciar()
{
    if (ativo())
        return true;
    servidor_ = new QTcpServer(this);
    connect(servidor_, &QTcpServer::newConnection, this, &ServidorFalso::aceitar);
    if (!servidor_->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        delete servidor_;
        servidor_ = nullptr;
        return false;
    }
    return true;
}

// Routes, queues and recorded requests survive, so a server started again answers as before.
void ServidorFalso::parar()
{
    // Later, not now: parar() may run inside a signal of one of these sockets.
    const auto conexoes = conexoes_;
    conexoes_.clear();
    for (auto it = conexoes.cbegin(); it != conexoes.cend(); ++it) {
        QTcpSocket *socket = it.key();
        socket->disconnect(this);
        // conexoes_ was cleared and the socket's signals to this object were cut before the abort,
        // so ler and the disconnected slot do nothing for it.
        socket->abort();
        socket->deleteLater();
        delete it.value();
    }
    if (servidor_) {
        servidor_->close();
        delete servidor_;
        servidor_ = nullptr;
    }
}

bool ServidorFalso::ativo() const
{
    return servidor_ && servidor_->isListening();
}

// Both give nothing while the server is not listening (0 and an empty URL).
quint16 ServidorFalso::porta() const
{
    return ativo() ? servidor_->serverPort() : 0;
}

QUrl ServidorFalso::origem() const
{
    if (!ativo())
        return QUrl();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(porta()));
}

// Answers every request to the path, but only when no queued answer or handler is there for it.
void ServidorFalso::responder(const QByteArray &caminho, const RespostaFalsa &resposta)
{
    fixas_.insert(caminho, resposta);
}

// Queued answers are used one per request, first in first out, before anything else for that path.
void ServidorFalso::enfileirar(const QByteArray &caminho, const RespostaFalsa &resposta)
{
    filas_[caminho].enqueue(resposta);
}

void ServidorFalso::tratar(const QByteArray &caminho, Tratador tratador)
{
    tratadores_.insert(caminho, std::move(tratador));
}

void ServidorFalso::tratarTodos(Tratador tratador)
{
    geral_ = std::move(tratador);
}

void ServidorFalso::respostaPadrao(const RespostaFalsa &resposta)
{
    padrao_ = resposta;
}

// Recorded requests and open connections are kept; only the choice of answers returns to the
// default 404.
void ServidorFalso::esquecerRespostas()
{
    filas_.clear();
    tratadores_.clear();
    fixas_.clear();
    geral_ = nullptr;
    padrao_ = RespostaFalsa::texto(404, "Not Found");
}

QList<PedidoRecebido> ServidorFalso::pedidos() const
{
    return pedidos_;
}

int ServidorFalso::quantidade() const
{
    return int(pedidos_.size());
}

PedidoRecebido ServidorFalso::ultimo() const
{
    return pedidos_.isEmpty() ? PedidoRecebido() : pedidos_.last();
}

void ServidorFalso::limparPedidos()
{
    pedidos_.clear();
}

int ServidorFalso::conexoesAceitas() const
{
    return contadorConexoes_;
}

// n is a total that includes requests recorded earlier, so call limparPedidos first to wait for
// new ones. A nested event loop runs until the count is reached or limiteMs passes.
bool ServidorFalso::esperarPedidos(int n, int limiteMs)
{
    if (quantidade() >= n)
        return true;
    QEventLoop laco;
    QTimer limite;
    limite.setSingleShot(true);
    connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
    const auto conexao = connect(this, &ServidorFalso::pedidoRecebido, &laco, [this, n, &laco] {
        if (quantidade() >= n)
            laco.quit();
    });
    limite.start(limiteMs);
    laco.exec();
    disconnect(conexao);
    return quantidade() >= n;
}

void ServidorFalso::aceitar()
{
    // One newConnection signal may stand for several sockets, so all pending ones are taken.
    while (servidor_ && servidor_->hasPendingConnections()) {
        QTcpSocket *socket = servidor_->nextPendingConnection();
        // Ours, not the server's: stopping deletes the server while a socket may be mid-signal.
        socket->setParent(this);
        auto *conexao = new Conexao;
        conexao->numero = ++contadorConexoes_;
        conexoes_.insert(socket, conexao);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { ler(socket); });
        // Frees the connection's record; a request that still has a delayed answer finds no record
        // and sends nothing.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            delete conexoes_.take(socket);
            socket->deleteLater();
        });
    }
}

void ServidorFalso::ler(QTcpSocket *socket)
{
    Conexao *conexao = conexoes_.value(socket);
    if (!conexao)
        return;
    conexao->entrada += socket->readAll();

    // One request at a time per connection; the next one waits in the buffer for the answer.
    while (!conexao->ocupada && !conexao->encerrar) {
        QByteArray &dados = conexao->entrada;
        const qsizetype fimCabecalho = dados.indexOf("\r\n\r\n");
        if (fimCabecalho < 0) {
            // No header end within 64 KiB drops the connection instead of buffering it without
            // limit.
            if (dados.size() > limiteCabecalho) {
                conexao->encerrar = true;
                socket->abort();
            }
            return;
        }
        const QList<QByteArray> linhas = dados.left(fimCabecalho).split('\n');
        const QList<QByteArray> partes = linhas.first().trimmed().split(' ');
        // The request line must have exactly three parts, ending in HTTP/1.x; "GET /v1/x?a=1
        // HTTP/1.1" gives alvo "/v1/x?a=1" and caminho "/v1/x".
        if (partes.size() != 3 || !partes.at(2).startsWith("HTTP/1.")) {
            conexao->encerrar = true;
            socket->abort();
            return;
        }
        PedidoRecebido pedido;
        pedido.metodo = partes.at(0);
        pedido.alvo = partes.at(1);
        pedido.caminho = pedido.alvo.left(pedido.alvo.indexOf('?') < 0 ? pedido.alvo.size() : pedido.alvo.indexOf('?'));
        pedido.conexao = conexao->numero;
        // Lines are split on '\n' and a trailing '\r' is removed; a line with no ':', or with ':'
        // first, is skipped.
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const QByteArray linha = linhas.at(i).endsWith('\r') ? linhas.at(i).chopped(1) : linhas.at(i);
            const qsizetype dois = linha.indexOf(':');
            if (dois > 0)
                pedido.cabecalhos.append({linha.left(dois).trimmed(), linha.mid(dois + 1).trimmed()});
        }

        const qsizetype inicioCorpo = fimCabecalho + 4;
        qsizetype tamanhoCorpo = 0;
        // chunked takes precedence over Content-Length, and a request with neither has an empty
        // body.
        if (temToken(pedido.cabecalho("Transfer-Encoding"), "chunked")) {
            const Leitura l = lerPedacos(dados, inicioCorpo, &pedido.corpo, &tamanhoCorpo);
            if (l == Leitura::Incompleta)
                return;
            if (l == Leitura::Invalida) {
                conexao->encerrar = true;
                socket->abort();
                return;
            }
        } else if (pedido.temCabecalho("Content-Length")) {
            bool ok = false;
            tamanhoCorpo = pedido.cabecalho("Content-Length").toLongLong(&ok);
            if (!ok || tamanhoCorpo < 0 || tamanhoCorpo > limiteCorpo) {
                conexao->encerrar = true;
                socket->abort();
                return;
            }
            if (dados.size() < inicioCorpo + tamanhoCorpo)
                return;
            pedido.corpo = dados.mid(inicioCorpo, tamanhoCorpo);
        }
        // Only the bytes this request used are removed, so a pipelined next request stays in the
        // buffer.
        dados.remove(0, inicioCorpo + tamanhoCorpo);

        const QByteArray conn = pedido.cabecalho("Connection");
        const bool http10 = partes.at(2) == "HTTP/1.0";
        // HTTP/1.0 closes unless it asks for keep-alive; HTTP/1.1 stays open unless it asks for
        // close.
        const bool manter = http10 ? temToken(conn, "keep-alive") : !temToken(conn, "close");

        // The request is recorded and the connection marked busy before the signal, so it counts
        // even if its answer is never sent.
        pedidos_.append(pedido);
        conexao->ocupada = true;
        Q_EMIT pedidoRecebido(pedido);
        // The signal's receivers may have stopped the server.
        if (!conexoes_.contains(socket))
            return;
        atender(socket, pedido, manter);
        // After an answer sent at once, ocupada is false again and the loop parses the next
        // buffered request; after a delayed or withheld one, it is still true and the loop ends.
        conexao = conexoes_.value(socket);
        if (!conexao)
            return;
    }
}

RespostaFalsa ServidorFalso::escolher(const PedidoRecebido &pedido)
{
    // A queued answer is removed when used; a handler stored as null is skipped.
    auto fila = filas_.find(pedido.caminho);
    if (fila != filas_.end() && !fila->isEmpty())
        return fila->dequeue();
    const auto tratador = tratadores_.constFind(pedido.caminho);
    if (tratador != tratadores_.cend() && *tratador)
        return (*tratador)(pedido);
    const auto fixa = fixas_.constFind(pedido.caminho);
    if (fixa != fixas_.cend())
        return *fixa;
    if (geral_)
        return geral_(pedido);
    return padrao_;
}

void ServidorFalso::atender(QTcpSocket *socket, const PedidoRecebido &pedido, bool manter)
{
    // The answer is chosen now and copied into the sender, so a delayed send uses what was chosen
    // when the request arrived.
    const RespostaFalsa resposta = escolher(pedido);
    // HEAD gets the full body's Content-Length but no body.
    const bool semCorpo = pedido.metodo == "HEAD";
    QPointer<QTcpSocket> alvo(socket);

    auto enviar = [this, alvo, resposta, manter, semCorpo] {
        if (!alvo)
            return;
        // The QPointer and this lookup both guard a delayed send against a socket that closed or a
        // server that stopped meanwhile.
        Conexao *conexao = conexoes_.value(alvo.data());
        if (!conexao)
            return;
        if (resposta.fechar) {
            conexao->encerrar = true;
            alvo->abort();
            return;
        }
        // The status line always says HTTP/1.1, whatever version the request used.
        QByteArray saida = "HTTP/1.1 " + QByteArray::number(resposta.status) + ' ' + frase(resposta.status) + "\r\n";
        if (!resposta.tipo.isEmpty())
            saida += "Content-Type: " + resposta.tipo + "\r\n";
        for (const auto &c : resposta.cabecalhos)
            saida += c.first + ": " + c.second + "\r\n";
        saida += "Content-Length: " + QByteArray::number(resposta.corpo.size()) + "\r\n";
        saida += manter ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        saida += "\r\n";
        if (resposta.cortarNoCorpo >= 0) {
            conexao->encerrar = true;
            alvo->write(saida + resposta.corpo.left(resposta.cortarNoCorpo));
            alvo->flush();
            // Long enough for the peer to read what was sent; then a reset, not an orderly close.
            QTimer::singleShot(100, this, [alvo] {
                if (!alvo)
                    return;
                reiniciarConexao(alvo->socketDescriptor());
                alvo->abort();
            });
            return;
        }
        if (!semCorpo)
            saida += resposta.corpo;
        alvo->write(saida);
        // disconnectFromHost closes only after the written bytes are sent.
        if (!manter) {
            conexao->encerrar = true;
            alvo->disconnectFromHost();
            return;
        }
        conexao->ocupada = false;
        // A request that arrived while this one waited is in the buffer already.
        if (!conexao->entrada.isEmpty())
            QTimer::singleShot(0, this, [this, alvo] {
                if (alvo)
                    ler(alvo.data());
            });
    };

    // Nothing is sent and ocupada stays true, so later requests on the same connection go
    // unanswered too.
    if (resposta.atrasoMs < 0)
        return;
    // A zero delay sends from inside ler; a positive one sends from the event loop after atrasoMs
    // milliseconds.
    if (resposta.atrasoMs == 0)
        enviar();
    else
        QTimer::singleShot(resposta.atrasoMs, this, enviar);
}

} // namespace Testes
