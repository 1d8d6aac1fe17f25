// The fake bureau itself: the HTTP it speaks and how it chooses its answers.
#include "bureau_falso.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QtTest>

using Testes::BureauFalso;
using Testes::PedidoRecebido;
using Testes::RespostaFalsa;

namespace {

// Sends raw bytes and returns what came back until the server closed or `limiteMs` passed.
QByteArray trocar(quint16 porta, const QByteArray &envio, bool *fechou = nullptr, int limiteMs = 5000)
{
    // Returns an empty array when the connection is not made within limiteMs.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, porta);
    if (!socket.waitForConnected(limiteMs))
        return QByteArray();
    socket.write(envio);
    QByteArray recebido;
    bool fechado = false;
    // The handlers can be connected after write(), because signals are delivered only inside the
    // event loop run by qWaitFor, so no readyRead is missed. The readAll() after the wait collects
    // whatever is still buffered. fechou receives whether the close came before the limit.
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { recebido += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { fechado = true; });
    const bool aTempo = QTest::qWaitFor([&] { return fechado; }, limiteMs);
    recebido += socket.readAll();
    if (fechou)
        *fechou = aTempo;
    return recebido;
}

// Builds the exact bytes of one answer. For example, status 200 with body "ok" and manter false
// gives "HTTP/1.1 200 OK", the Content-Type line, "Content-Length: 2", "Connection: close", a
// blank line and then "ok".
QByteArray respostaEsperada(int status, const char *frase, const QByteArray &tipo, const QByteArray &corpo,
                            bool manter)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + frase + "\r\nContent-Type: " + tipo
        + "\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\nConnection: "
        + (manter ? "keep-alive" : "close") + "\r\n\r\n" + corpo;
}

} // namespace

class TestBureauFalso : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The origin is empty until iniciar(). Two fakes get different ports, and after parar() the
    // port reads 0 and the fake is inactive.
    void iniciaEmLoopback()
    {
        BureauFalso falso;
        QVERIFY(falso.origem().isEmpty());
        QVERIFY(falso.iniciar());
        QVERIFY(falso.porta() > 0);
        QCOMPARE(falso.origem(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(falso.porta())));
        BureauFalso outro;
        QVERIFY(outro.iniciar());
        QVERIFY(outro.porta() != falso.porta());
        falso.parar();
        QVERIFY(!falso.ativo());
        QCOMPARE(falso.porta(), quint16(0));
    }

    // Pipelined requests, one with a chunked body, then "Connection: close": answered in order,
    // each with Content-Length, and the connection closed after the last one.
    void http11NoFio()
    {
        BureauFalso falso;
        QVERIFY(falso.iniciar());
        falso.responder("/a", RespostaFalsa::json(200, R"({"x":1})"));
        falso.responder("/b", RespostaFalsa::texto(401, "CS_AUT001.E1.2 - Senha invalida"));
        // All three requests go out in one write. The second body is chunked with sizes 3 and 4,
        // the ";ext=1" extension is ignored, and a 0 chunk ends it, which gives "abcdefg". The
        // third path has no registered answer, so it gets 404, and its "Connection: close" ends
        // the exchange.
        const QByteArray envio =
            "POST /a?y=2 HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 5\r\n\r\nabcde"
            "POST /b HTTP/1.1\r\nhost: x\r\ntransfer-encoding: chunked\r\nX-Teste: um\r\n\r\n"
            "3\r\nabc\r\n4;ext=1\r\ndefg\r\n0\r\n\r\n"
            "GET /nada HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        bool fechou = false;
        const QByteArray recebido = trocar(falso.porta(), envio, &fechou);
        QVERIFY(fechou);
        QCOMPARE(recebido,
                 respostaEsperada(200, "OK", "application/json;charset=UTF-8", R"({"x":1})", true)
                     + respostaEsperada(401, "Unauthorized", "text/plain;charset=utf-8",
                                        "CS_AUT001.E1.2 - Senha invalida", true)
                     + respostaEsperada(404, "Not Found", "text/plain;charset=utf-8", "Not Found", false));

        const QList<PedidoRecebido> pedidos = falso.pedidos();
        QCOMPARE(pedidos.size(), 3);
        QCOMPARE(pedidos[0].metodo, QByteArray("POST"));
        QCOMPARE(pedidos[0].alvo, QByteArray("/a?y=2"));
        QCOMPARE(pedidos[0].caminho, QByteArray("/a"));
        QCOMPARE(pedidos[0].corpo, QByteArray("abcde"));
        QCOMPARE(pedidos[1].corpo, QByteArray("abcdefg"));
        // Header lookup ignores case: "X-TESTE" finds "X-Teste", and "Host" finds "host".
        QCOMPARE(pedidos[1].cabecalho("X-TESTE"), QByteArray("um"));
        QCOMPARE(pedidos[1].cabecalho("Host"), QByteArray("x"));
        QVERIFY(!pedidos[1].temCabecalho("Content-Length"));
        QCOMPARE(pedidos[2].metodo, QByteArray("GET"));
        // All three requests share one connection identifier because they came over the same
        // socket.
        QCOMPARE(pedidos[2].conexao, pedidos[0].conexao);
    }

    // With HTTP/1.0 and no keep-alive header, the answer says "Connection: close" and the socket
    // is closed.
    void http10FechaPorPadrao()
    {
        BureauFalso falso;
        QVERIFY(falso.iniciar());
        falso.responder("/", RespostaFalsa::texto(200, "ok"));
        bool fechou = false;
        const QByteArray recebido = trocar(falso.porta(), "GET / HTTP/1.0\r\n\r\n", &fechou);
        QVERIFY(fechou);
        QCOMPARE(recebido, respostaEsperada(200, "OK", "text/plain;charset=utf-8", "ok", false));
    }

    void fecharSemResponder()
    {
        BureauFalso falso;
        QVERIFY(falso.iniciar());
        falso.responder("/", RespostaFalsa::fecharSemResponder());
        bool fechou = false;
        // Nothing is written back, yet the request and its body "hi" are still recorded.
        QCOMPARE(trocar(falso.porta(), "POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi", &fechou), QByteArray());
        QVERIFY(fechou);
        QCOMPARE(falso.ultimo().corpo, QByteArray("hi"));
    }

    // Queue first, then the path's handler, its fixed answer, the general handler, the default.
    void escolhaDaResposta()
    {
        BureauFalso falso;
        QVERIFY(falso.iniciar());
        // Traced order: the two queued answers for /p are consumed first, then the fixed one
        // repeats. For /q the handler wins over the fixed answer. /r has nothing registered, so
        // the general handler answers, and it sees the path without the "?x=1" query.
        falso.enfileirar("/p", RespostaFalsa::texto(200, "fila 1"));
        falso.enfileirar("/p", RespostaFalsa::texto(200, "fila 2"));
        falso.responder("/p", RespostaFalsa::texto(200, "fixa"));
        falso.responder("/q", RespostaFalsa::texto(200, "fixa q"));
        falso.tratar("/q", [](const PedidoRecebido &p) { return RespostaFalsa::texto(200, "tratada " + p.corpo); });
        falso.tratarTodos([](const PedidoRecebido &p) { return RespostaFalsa::texto(202, "geral " + p.caminho); });

        QNetworkAccessManager rede;
        auto pedir = [&](const char *caminho) {
            QNetworkRequest r(falso.origem().resolved(QUrl(QString::fromLatin1(caminho))));
            r.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
            QNetworkReply *resposta = rede.post(r, QByteArray("corpo"));
            // A reply that is not finished within 5 s is deleted and reported as "sem resposta".
            if (!QTest::qWaitFor([resposta] { return resposta->isFinished(); }, 5000)) {
                delete resposta;
                return QByteArray("sem resposta");
            }
            const QByteArray texto = QByteArray::number(resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                + ' ' + resposta->readAll();
            delete resposta;
            return texto;
        };
        QCOMPARE(pedir("/p"), QByteArray("200 fila 1"));
        QCOMPARE(pedir("/p"), QByteArray("200 fila 2"));
        QCOMPARE(pedir("/p"), QByteArray("200 fixa"));
        QCOMPARE(pedir("/q"), QByteArray("200 tratada corpo"));
        QCOMPARE(pedir("/r?x=1"), QByteArray("202 geral /r"));
        // Clearing every answer falls back to the default 404 "Not Found", and respostaPadrao
        // replaces that default.
        falso.esquecerRespostas();
        QCOMPARE(pedir("/p"), QByteArray("404 Not Found"));
        falso.respostaPadrao(RespostaFalsa::html(503, "<html/>"));
        QCOMPARE(pedir("/p"), QByteArray("503 <html/>"));

        // Qt's manager kept one connection open for all of them.
        QCOMPARE(falso.quantidade(), 7);
        QCOMPARE(falso.conexoesAceitas(), 1);
        falso.limparPedidos();
        QCOMPARE(falso.quantidade(), 0);
        // After limparPedidos, ultimo() returns an empty record with no method.
        QCOMPARE(falso.ultimo().metodo, QByteArray());
    }

    // A held answer keeps the client waiting until the fake stops; a delayed one arrives later.
    void respostaSeguraEAtrasada()
    {
        BureauFalso falso;
        QVERIFY(falso.iniciar());
        // The queue for "/" is consumed in order: the first request is held without an answer, and
        // the second is answered after 200 ms.
        falso.enfileirar("/", RespostaFalsa::semResposta());
        RespostaFalsa atrasada = RespostaFalsa::texto(200, "enfim");
        atrasada.atrasoMs = 200;
        falso.enfileirar("/", atrasada);

        QNetworkAccessManager rede;
        QNetworkReply *segura = rede.get(QNetworkRequest(falso.origem()));
        // The first request arrives, but no second one turns up within 100 ms, and the held reply
        // stays open.
        QVERIFY(falso.esperarPedidos(1));
        QVERIFY(!falso.esperarPedidos(2, 100));
        QVERIFY(!segura->isFinished());

        // The spy is attached after the first request, so it counts only the delayed one.
        QSignalSpy pedidos(&falso, &BureauFalso::pedidoRecebido);
        QNetworkReply *atrasadaResposta = rede.get(QNetworkRequest(falso.origem()));
        QTRY_VERIFY(atrasadaResposta->isFinished());
        QCOMPARE(atrasadaResposta->readAll(), QByteArray("enfim"));
        QCOMPARE(pedidos.count(), 1);
        QVERIFY(!segura->isFinished());

        // Stopping the fake ends the held connection. The reply then finishes with an error and
        // status 0, since no status line ever arrived.
        falso.parar();
        QTRY_VERIFY(segura->isFinished());
        QVERIFY(segura->error() != QNetworkReply::NoError);
        QCOMPARE(segura->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 0);
        delete segura;
        delete atrasadaResposta;
    }

    // Bytes that do not parse as HTTP close the connection without any answer, and no request is
    // recorded.
    void pedidoMalFormadoDerruba()
    {
        BureauFalso falso;
        QVERIFY(falso.iniciar());
        bool fechou = false;
        QCOMPARE(trocar(falso.porta(), "isto nao e http\r\n\r\n", &fechou), QByteArray());
        QVERIFY(fechou);
        QCOMPARE(falso.quantidade(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBureauFalso)
#include "test_bureau_falso.moc"
