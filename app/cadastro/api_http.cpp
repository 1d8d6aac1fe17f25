#include "cadastro/api_http.h"

#include "cadastro/instalacao.h"
#include "base/cfg_app.h"
#include "base/cofre.h"
#include "base/enderecos.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

namespace ApiHttp {

namespace {

int &limiteDeTeste()
{
    static int ms = 0;
    return ms;
}

void enviar(QNetworkAccessManager *rede, const QByteArray &metodo, const QString &caminho,
            const std::optional<QJsonObject> &corpo, const QString &token, Resposta resposta)
{
    const QNetworkRequest pedido = montarPedido(caminho, token, corpo.has_value());
    const QByteArray bytes = corpo ? QJsonDocument(*corpo).toJson(QJsonDocument::Compact) : QByteArray();

    QNetworkReply *reply = nullptr;
    if (metodo == "GET")
        reply = rede->get(pedido);
    else if (metodo == "POST")
        reply = rede->post(pedido, bytes);
    else
        reply = rede->sendCustomRequest(pedido, metodo, bytes);

    // The reply is the connection's context: once it is gone (its manager was destroyed), the
    // callback can no longer run.
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, resposta = std::move(resposta)] {
        reply->deleteLater();
        // A reply cut off at the network (reset mid-answer, time-out after the headers) is no answer.
        const bool cortada = reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied;
        const int status = cortada ? 0 : reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A transfer cut by the time limit leaves the reply closed.
        const QJsonObject objeto = reply->isReadable() ? objetoDe(reply->readAll()) : QJsonObject();
        if (resposta)
            resposta(status, objeto, reply->errorString());
    });
}

} // namespace

QString urlBase()
{
    const QString ambiente = qEnvironmentVariable("TARVELA_API");
    return ambiente.isEmpty() ? Enderecos::servico : ambiente;
}

namespace {

const QString kChaveToken = QStringLiteral("token_api");

// The token read from the credential store once, so requests do not wait on the store each time.
QString &tokenLido()
{
    static QString token;
    return token;
}

// Set once the store was asked to take a token found in the clear; a store that cannot is asked
// again only after the next write, not on every request.
bool &tentouLevar()
{
    static bool tentou = false;
    return tentou;
}

// Moves a token kept in the clear (an older version, or a computer that had no store) into the
// store; the settings row then only says that there is one.
void levarAoCofre(const QString &token)
{
    if (tentouLevar())
        return;
    tentouLevar() = true;
    if (Cofre::guardar(kChaveToken, token) == Cofre::Resultado::Ok) {
        CfgApp::salvar(kChaveToken, marcaTokenNoCofre);
        tokenLido() = token;
    }
}

} // namespace

QString tokenApi()
{
    const QString guardado = CfgApp::valor(kChaveToken);
    if (guardado.isEmpty()) {
        tokenLido().clear();
        return QString();
    }
    if (guardado != marcaTokenNoCofre) {
        levarAoCofre(guardado);
        return guardado;
    }
    if (tokenLido().isEmpty()) {
        QString lido;
        if (Cofre::ler(kChaveToken, &lido) == Cofre::Resultado::Ok)
            tokenLido() = lido;
    }
    return tokenLido();
}

bool temToken()
{
    return !CfgApp::valor(kChaveToken).isEmpty();
}

bool tokenForaDoCofre()
{
    const QString guardado = CfgApp::valor(kChaveToken);
    return !guardado.isEmpty() && guardado != marcaTokenNoCofre;
}

void gravarToken(const QString &token)
{
    tokenLido().clear();
    tentouLevar() = false;
    if (token.isEmpty()) {
        Cofre::apagar(kChaveToken);
        CfgApp::salvar(kChaveToken, QString());
        return;
    }
    if (Cofre::guardar(kChaveToken, token) == Cofre::Resultado::Ok) {
        CfgApp::salvar(kChaveToken, marcaTokenNoCofre);
        if (CfgApp::valor(kChaveToken) == marcaTokenNoCofre)
            tokenLido() = token;
        else
            Cofre::apagar(kChaveToken);  // not registered here after all: no secret left behind
        return;
    }
    // No store on this computer: the token stays in the settings, as the registration must not be lost.
    qWarning("Serviço: o cofre de senhas do sistema não está disponível; o token do cadastro fica no banco local.");
    CfgApp::salvar(kChaveToken, token);
}

void requisitar(QNetworkAccessManager *rede, const QByteArray &metodo, const QString &caminho,
                const std::optional<QJsonObject> &corpo, Resposta resposta)
{
    const QString token = tokenApi();
    if (!rede || token.isEmpty()) {
        if (resposta)
            resposta(401, QJsonObject{{QStringLiteral("erro"), QStringLiteral("token_ausente")}}, QString());
        return;
    }
    enviar(rede, metodo, caminho, corpo, token, std::move(resposta));
}

void enviarSemToken(QNetworkAccessManager *rede, const QByteArray &metodo, const QString &caminho,
                    const QJsonObject &corpo, Resposta resposta)
{
    if (!rede) {
        if (resposta)
            resposta(0, QJsonObject(), QString());
        return;
    }
    enviar(rede, metodo, caminho, corpo, QString(), std::move(resposta));
}

QNetworkRequest montarPedido(const QString &caminho, const QString &token, bool comCorpo)
{
    QNetworkRequest pedido(QUrl(urlBase() + caminho, QUrl::TolerantMode));
    if (!token.isEmpty())
        pedido.setRawHeader(QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8());
    pedido.setRawHeader(QByteArrayLiteral("X-Instalacao"), Instalacao::id().toLatin1());
    pedido.setTransferTimeout(limiteMs());
    // A redirect would take the token and the installation id to wherever it points: never follow one.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (comCorpo)
        pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return pedido;
}

QJsonObject objetoDe(const QByteArray &corpo)
{
    const QJsonDocument documento = QJsonDocument::fromJson(corpo);
    return documento.isObject() ? documento.object() : QJsonObject();
}

int limiteMs()
{
    return limiteDeTeste() > 0 ? limiteDeTeste() : limitePadraoMs;
}

void usarLimiteMs(int ms)
{
    limiteDeTeste() = ms;
}

} // namespace ApiHttp
