#include "bureau_de_treino.h"

#include "respostas_spc.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace BureauDeTreino {

namespace {

// The password of "Authorization: Basic base64(operador:senha)"; empty when the header is not that.
QByteArray senhaDoPedido(const Testes::PedidoRecebido &pedido)
{
    const QByteArray valor = pedido.cabecalho("Authorization");
    if (!valor.startsWith("Basic "))
        return QByteArray();
    const QByteArray credencial = QByteArray::fromBase64(valor.mid(6));
    const int doisPontos = credencial.indexOf(':');
    return doisPontos < 0 ? QByteArray() : credencial.mid(doisPontos + 1);
}

// The bureau dates its answer with the moment of the query; the fixtures carry a fixed day.
QByteArray datadaAgora(const QByteArray &corpo)
{
    QJsonObject raiz = QJsonDocument::fromJson(corpo).object();
    QJsonObject result = raiz.value(QStringLiteral("result")).toObject();
    QJsonObject retorno = result.value(QStringLiteral("return_object")).toObject();
    QJsonObject resultado = retorno.value(QStringLiteral("resultado")).toObject();
    if (!resultado.contains(QStringLiteral("data")))
        return corpo;
    resultado[QStringLiteral("data")] = double(QDateTime::currentMSecsSinceEpoch());
    retorno[QStringLiteral("resultado")] = resultado;
    result[QStringLiteral("return_object")] = retorno;
    raiz[QStringLiteral("result")] = result;
    return QJsonDocument(raiz).toJson(QJsonDocument::Compact);
}

} // namespace

Testes::RespostaFalsa responder(const Testes::PedidoRecebido &pedido)
{
    Testes::RespostaFalsa resposta = senhaDoPedido(pedido) == QByteArray(senha)
                                         ? Testes::RespostasSpc::respostaDeTreinamento(pedido)
                                         : Testes::RespostaFalsa::texto(401, Testes::RespostasSpc::recusaAutenticacao());
    if (resposta.status == 200)
        resposta.corpo = datadaAgora(resposta.corpo);
    // Long enough to see the dialog's busy text, short enough not to bore.
    resposta.atrasoMs = 900;
    return resposta;
}

} // namespace BureauDeTreino
