#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QQueue>
#include <QUrl>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A fake peer: a real HTTP/1.1 server on 127.0.0.1 that records every request and answers
// what the test (or a demo program) tells it to, per path. The fake bureau, the fake maker's
// service and the fake download site are all built on it.
namespace Testes {

using Cabecalhos = QList<QPair<QByteArray, QByteArray>>;

// One request as it arrived on the wire.
struct PedidoRecebido {
    QByteArray metodo;      // "POST"
    QByteArray alvo;        // request target as sent, query included
    QByteArray caminho;     // path only, without "?query"
    Cabecalhos cabecalhos;  // in arrival order, names as sent
    QByteArray corpo;
    int conexao = 0;        // 1, 2, ... per accepted connection (shows keep-alive reuse)

    // Value of the header named `nome`, compared without letter case; empty when absent.
    QByteArray cabecalho(const QByteArray &nome) const;
    bool temCabecalho(const QByteArray &nome) const;
    // How many headers carry that name (case-insensitive).
    int contarCabecalho(const QByteArray &nome) const;
};

// What the fake does with one request.
struct RespostaFalsa {
    int status = 200;
    QByteArray tipo;          // Content-Type; empty: no such header
    QByteArray corpo;
    Cabecalhos cabecalhos;    // extra headers
    bool fechar = false;      // close the connection without sending anything
    int atrasoMs = 0;         // wait before answering (or closing); < 0: never answer, keep it open
    // >= 0: send the headers (with the whole body's Content-Length) and this many bytes of the body,
    // then reset the connection (TCP RST) a moment later, as a network that breaks mid-answer does.
    qsizetype cortarNoCorpo = -1;

    static RespostaFalsa json(int status, const QByteArray &corpo);
    static RespostaFalsa xml(int status, const QByteArray &corpo);   // "text/xml;charset=utf-8"
    static RespostaFalsa texto(int status, const QByteArray &corpo); // "text/plain;charset=utf-8"
    static RespostaFalsa html(int status, const QByteArray &corpo);  // "text/html;charset=utf-8"
    static RespostaFalsa fecharSemResponder();
    static RespostaFalsa semResposta();                             // hangs until parar()
    static RespostaFalsa cortada(const RespostaFalsa &inteira, qsizetype bytesDoCorpo);
};

class ServidorFalso : public QObject
{
    Q_OBJECT
public:
    using Tratador = std::function<RespostaFalsa(const PedidoRecebido &)>;

    explicit ServidorFalso(QObject *parent = nullptr);
    ~ServidorFalso() override;

    // Listens on 127.0.0.1 on a free port.
    bool iniciar();
    // Stops listening and drops every open connection (answers still held are never sent).
    void parar();
    bool ativo() const;
    quint16 porta() const;
    // "http://127.0.0.1:<porta>"; empty before iniciar().
    QUrl origem() const;

    // Answer choice for a request to `caminho` (path without query), first that applies:
    // the path's queue (each entry used once), the path's handler, the path's fixed answer,
    // the general handler, the default answer (404 "Not Found" as text unless changed).
    void responder(const QByteArray &caminho, const RespostaFalsa &resposta);
    void enfileirar(const QByteArray &caminho, const RespostaFalsa &resposta);
    void tratar(const QByteArray &caminho, Tratador tratador);
    void tratarTodos(Tratador tratador);
    void respostaPadrao(const RespostaFalsa &resposta);
    // Forgets every answer, queue and handler (the requests log is kept).
    void esquecerRespostas();

    QList<PedidoRecebido> pedidos() const;
    int quantidade() const;
    PedidoRecebido ultimo() const;    // empty record when none arrived
    void limparPedidos();
    int conexoesAceitas() const;

    // Runs the event loop until at least `n` requests arrived in total (since the last
    // limparPedidos()), or `limiteMs` passed; true when they arrived.
    bool esperarPedidos(int n, int limiteMs = 10000);

Q_SIGNALS:
    void pedidoRecebido(const Testes::PedidoRecebido &pedido);

private:
    struct Conexao;
    void aceitar();
    void ler(QTcpSocket *socket);
    void atender(QTcpSocket *socket, const PedidoRecebido &pedido, bool manter);
    RespostaFalsa escolher(const PedidoRecebido &pedido);

    QTcpServer *servidor_ = nullptr;
    QHash<QTcpSocket *, Conexao *> conexoes_;
    QHash<QByteArray, QQueue<RespostaFalsa>> filas_;
    QHash<QByteArray, Tratador> tratadores_;
    QHash<QByteArray, RespostaFalsa> fixas_;
    Tratador geral_;
    RespostaFalsa padrao_;
    QList<PedidoRecebido> pedidos_;
    int contadorConexoes_ = 0;
};

} // namespace Testes

Q_DECLARE_METATYPE(Testes::PedidoRecebido)
