#include "bureau_de_treino.h"

#include "respostas_spc.h"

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

} // namespace

Testes::RespostaFalsa responder(const Testes::PedidoRecebido &pedido)
{
    Testes::RespostaFalsa resposta = senhaDoPedido(pedido) == QByteArray(senha)
                                         ? Testes::RespostasSpc::respostaDeTreinamento(pedido)
                                         : Testes::RespostaFalsa::texto(401, Testes::RespostasSpc::recusaAutenticacao());
    // Long enough to see the dialog's busy text, short enough not to bore.
    resposta.atrasoMs = 900;
    return resposta;
}

} // namespace BureauDeTreino
