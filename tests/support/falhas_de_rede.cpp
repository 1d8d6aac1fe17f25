#include "falhas_de_rede.h"

namespace Testes {

QStringList falhasDeRede()
{
    return {QStringLiteral("recusada"),         QStringLiteral("cortada no corpo"),  QStringLiteral("nunca responde"),
            QStringLiteral("50 MB"),            QStringLiteral("UTF-8 invalido"),    QStringLiteral("redirecionada 301"),
            QStringLiteral("redirecionada 302"), QStringLiteral("redirecionada 303"), QStringLiteral("redirecionada 307"),
            QStringLiteral("redirecionada 308")};
}

int statusDaRedirecao(const QString &falha)
{
    return falha.startsWith(QLatin1String("redirecionada ")) ? falha.mid(14).toInt() : 0;
}

QUrl prepararFalha(ServidorFalso &servidor, const QByteArray &caminho, const QString &falha,
                   const RespostaFalsa &boa, const QUrl &outraOrigem)
{
    if (falha == QLatin1String("recusada")) {
        // A port that was just free on this machine: nothing listens there now.
        ServidorFalso vazio;
        vazio.iniciar();
        const QUrl origem = vazio.origem();
        vazio.parar();
        return origem;
    }
    RespostaFalsa resposta = boa;
    if (falha == QLatin1String("cortada no corpo")) {
        resposta = RespostaFalsa::cortada(boa, boa.corpo.size() / 2);
    } else if (falha == QLatin1String("nunca responde")) {
        resposta = RespostaFalsa::semResposta();
    } else if (falha == QLatin1String("50 MB")) {
        resposta.corpo = QByteArray(50 * 1024 * 1024, 'x');
    } else if (falha == QLatin1String("UTF-8 invalido")) {
        // Bytes that are no UTF-8 at all, inside the first quoted text of the answer.
        const qsizetype aspas = boa.corpo.indexOf('"');
        resposta.corpo = boa.corpo;
        resposta.corpo.insert(aspas < 0 ? 0 : aspas + 1, QByteArray("\xff\xfe\xc3\x28", 4));
    } else if (const int status = statusDaRedirecao(falha)) {
        // The redirect's own body is the good answer: it must not count either.
        resposta.status = status;
        QUrl destino = outraOrigem;
        destino.setPath(QString::fromLatin1(caminho));
        resposta.cabecalhos << qMakePair(QByteArray("Location"), destino.toEncoded());
    }
    // A handler, which goes before a fixed answer and replaces a fake's own route for that path.
    servidor.tratar(caminho, [resposta](const PedidoRecebido &) { return resposta; });
    return servidor.origem();
}

} // namespace Testes
