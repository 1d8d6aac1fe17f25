#include "spc_consulta.h"
#include "spc_interno.h"
#include "spc_limites.h"
#include "spc_origens.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QXmlStreamReader>

#include <cstring>

namespace ConsultaCredito {

namespace {

// Writes through a volatile pointer so the compiler cannot drop the zero-fill as a dead store.
void zerar(char *dados, qsizetype tamanho)
{
    volatile char *p = dados;
    for (qsizetype i = 0; i < tamanho; ++i)
        p[i] = 0;
}

// Zero-fills the array's own bytes, then empties it.
void apagar(QByteArray &dados)
{
    if (!dados.isEmpty())
        zerar(dados.data(), dados.size());
    dados.clear();
}

// "Basic " + Base64(operador:senha), written straight into buffers sized up front: a growing
// array would leave copies of the password behind in the blocks it gave up.
QByteArray valorDaAutorizacao(const QString &operador, const QByteArray &senha)
{
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const QByteArray usuario = operador.trimmed().toUtf8();

    QByteArray credencial(usuario.size() + 1 + senha.size(), Qt::Uninitialized);
    char *c = credencial.data();
    std::memcpy(c, usuario.constData(), size_t(usuario.size()));
    c[usuario.size()] = ':';
    if (!senha.isEmpty())
        std::memcpy(c + usuario.size() + 1, senha.constData(), size_t(senha.size()));

    const qsizetype n = credencial.size();
    const char prefixo[] = "Basic ";
    const qsizetype tamPrefixo = qsizetype(sizeof(prefixo) - 1);
    QByteArray valor(tamPrefixo + 4 * ((n + 2) / 3), Qt::Uninitialized);
    char *s = valor.data();
    std::memcpy(s, prefixo, size_t(tamPrefixo));
    s += tamPrefixo;
    const auto *b = reinterpret_cast<const unsigned char *>(credencial.constData());
    qsizetype i = 0;
    for (; i + 2 < n; i += 3) {
        *s++ = alfabeto[b[i] >> 2];
        *s++ = alfabeto[((b[i] & 0x03) << 4) | (b[i + 1] >> 4)];
        *s++ = alfabeto[((b[i + 1] & 0x0f) << 2) | (b[i + 2] >> 6)];
        *s++ = alfabeto[b[i + 2] & 0x3f];
    }
    if (n - i == 1) {
        *s++ = alfabeto[b[i] >> 2];
        *s++ = alfabeto[(b[i] & 0x03) << 4];
        *s++ = '=';
        *s++ = '=';
    } else if (n - i == 2) {
        *s++ = alfabeto[b[i] >> 2];
        *s++ = alfabeto[((b[i] & 0x03) << 4) | (b[i + 1] >> 4)];
        *s++ = alfabeto[(b[i + 1] & 0x0f) << 2];
        *s++ = '=';
    }

    apagar(credencial);
    return valor;
}

// Sets the Authorization header and wipes every copy of the password this library holds.
// Qt keeps its own copy of the header value inside the request; that one is out of our reach.
void autenticar(QNetworkRequest &pedido, const QString &operador, QByteArray &senha)
{
    QByteArray valor = valorDaAutorizacao(operador, senha);
    // A deep copy for Qt, so that wiping ours does not detach it into yet another copy.
    pedido.setRawHeader(QByteArrayLiteral("Authorization"), QByteArray(valor.constData(), valor.size()));
    apagar(valor);
    apagar(senha);
}

QNetworkRequest pedidoPara(const Config &config, const char *caminho, int limiteMs)
{
    QUrl url = origemDe(config.ambiente);
    url.setPath(QString::fromLatin1(caminho));
    QNetworkRequest pedido(url);
    pedido.setTransferTimeout(limiteMs);
    // A redirect would carry the operator's credentials to wherever it points: never follow one.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return pedido;
}

// The HTTP status, or 0 when the exchange broke off at the network (refused, reset mid-answer,
// timed out): what arrived before the break is never taken for a whole answer.
int statusDe(QNetworkReply *resposta)
{
    const QNetworkReply::NetworkError erro = resposta->error();
    if (erro != QNetworkReply::NoError && erro < QNetworkReply::ContentAccessDenied)
        return 0;
    return resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QByteArray envelopeProdutos()
{
    return QByteArrayLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                             "xmlns:wsa=\"http://www.w3.org/2005/08/addressing\"><soapenv:Header><wsa:Action>")
        + QByteArray(Origens::espacoWebService)
        + QByteArrayLiteral("/consultaWebService/listarProdutosRequest</wsa:Action></soapenv:Header>"
                            "<soapenv:Body/></soapenv:Envelope>");
}

// Reads the direct children "codigo" and "nome" of one "produto"; the reader stands on its start.
Produto lerProduto(QXmlStreamReader &xml)
{
    Produto produto;
    int profundidade = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (profundidade == 0 && xml.name() == QLatin1String("codigo")) {
                produto.codigo = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            } else if (profundidade == 0 && xml.name() == QLatin1String("nome")) {
                produto.nome = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            } else {
                ++profundidade;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (profundidade == 0)
                break;
            --profundidade;
        }
    }
    return produto;
}

// The document as the bureau takes it: no punctuation. A company's CNPJ may carry capital letters in its first
// 12 places, so for one the letters stay (in capitals); a CPF is digits only.
QString documentoDoPedido(const QString &documento, bool empresa)
{
    QString saida;
    saida.reserve(documento.size());
    for (const QChar c : documento) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            saida.append(c);
        else if (empresa && ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z')))
            saida.append(c.toUpper());
    }
    return saida;
}

void concluirConsulta(QNetworkReply *resposta, const RetornoConsulta &retorno)
{
    resposta->deleteLater();
    const int status = statusDe(resposta);
    const QByteArray bytes = resposta->readAll();
    if (status == 0 && resposta->error() != QNetworkReply::NoError)
        qWarning("%s", qUtf8Printable(QStringLiteral("[ConsultaCredito] rede: ") + resposta->errorString()));
    const Resultado resultado = interpretar(status, bytes);
    if (retorno)
        retorno(resultado, resultado.ok ? bytes : QByteArray());
}

void concluirListagem(QNetworkReply *resposta, const RetornoProdutos &retorno)
{
    resposta->deleteLater();
    const int status = statusDe(resposta);
    const QByteArray bytes = resposta->readAll();
    QString falta;
    bool legivel = false;
    const QList<Produto> produtos = Interno::lerListagem(bytes, &falta, &legivel);
    if (!retorno)
        return;
    // A 200 that is no listing at all is not a listing without products.
    if (status == 200 && falta.isEmpty() && (legivel || !produtos.isEmpty())) {
        if (produtos.isEmpty())
            retorno({}, QStringLiteral("O SPC não mostrou nenhum produto liberado para este operador. Fale com a CDL."));
        else
            retorno(produtos, QString());
        return;
    }
    if (falta.isEmpty())
        falta = Interno::mensagemEmTextoPuro(status, bytes);
    const QJsonObject mensagem{{QStringLiteral("message"), falta}};
    retorno({}, interpretar(status, QJsonDocument(mensagem).toJson(QJsonDocument::Compact)).mensagem);
}

} // namespace

QList<Produto> Interno::lerListagem(const QByteArray &bytes, QString *falta, bool *legivel)
{
    QList<Produto> produtos;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("faultstring")) {
            *falta = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (xml.name() == QLatin1String("produto")) {
            const Produto produto = lerProduto(xml);
            if (!produto.codigo.isEmpty())
                produtos << produto;
        }
    }
    if (legivel)
        *legivel = !xml.hasError();
    return produtos;
}

void consultar(QNetworkAccessManager *rede, const Config &config, const QString &tipo, const QString &documento,
               QByteArray &senha, RetornoConsulta retorno)
{
    const bool empresa = tipo == QLatin1String("J");
    const QJsonObject corpo{
        {QStringLiteral("codigoInsumoOpcional"), QJsonArray()},
        {QStringLiteral("codigoProduto"), empresa ? config.produtoPj : config.produtoPf},
        {QStringLiteral("documentoConsumidor"), documentoDoPedido(documento, empresa)},
        {QStringLiteral("tipoConsumidor"), empresa ? QStringLiteral("J") : QStringLiteral("F")},
    };

    QNetworkRequest pedido = pedidoPara(config, Origens::caminhoConsulta, limites().consultaMs);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    pedido.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    autenticar(pedido, config.operador, senha);

    if (!rede) {
        if (retorno)
            QTimer::singleShot(0, [retorno] { retorno(interpretar(0, QByteArray()), QByteArray()); });
        return;
    }
    QNetworkReply *resposta = rede->post(pedido, QJsonDocument(corpo).toJson(QJsonDocument::Compact));
    QObject::connect(resposta, &QNetworkReply::finished, resposta,
                     [resposta, retorno = std::move(retorno)] { concluirConsulta(resposta, retorno); });
}

void listarProdutos(QNetworkAccessManager *rede, const Config &config, QByteArray &senha, RetornoProdutos retorno)
{
    QNetworkRequest pedido = pedidoPara(config, Origens::caminhoProdutos, limites().produtosMs);
    pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/xml;charset=UTF-8"));
    pedido.setRawHeader(QByteArrayLiteral("SOAPAction"), QByteArrayLiteral("\"\""));
    autenticar(pedido, config.operador, senha);

    if (!rede) {
        if (retorno)
            QTimer::singleShot(0, [retorno] {
                retorno({}, QStringLiteral("Sem conexão com o SPC. Confira a internet e tente de novo."));
            });
        return;
    }
    QNetworkReply *resposta = rede->post(pedido, envelopeProdutos());
    QObject::connect(resposta, &QNetworkReply::finished, resposta,
                     [resposta, retorno = std::move(retorno)] { concluirListagem(resposta, retorno); });
}

} // namespace ConsultaCredito
