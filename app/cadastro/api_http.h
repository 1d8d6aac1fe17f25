#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

// The envelope of every call to the maker's service: where it is, the credentials and headers,
// the time limit, and how a reply reaches the caller.
namespace ApiHttp {

// (status, reply object, networking layer's text); status 0 means no HTTP answer arrived.
using Resposta = std::function<void(int status, const QJsonObject &objeto, const QString &erro)>;

inline constexpr int limitePadraoMs = 60000;

// TARVELA_API as set (read on every call), or the built-in address when it is unset or empty.
QString urlBase();
// The service's token lives in the system's credential store; the "token_api" setting holds only
// `marcaTokenNoCofre` then (or the token itself on a computer without a store). An empty token removes it.
inline const QString marcaTokenNoCofre = QStringLiteral("(no cofre de senhas)");
QString tokenApi();
void gravarToken(const QString &token);
// Whether this installation has a token, without reading the store.
bool temToken();
// Whether the token lies in the settings in the clear, as on a computer without a credential store: then only the
// data folder's permissions keep it, and the user is told so.
bool tokenForaDoCofre();

// Sends one request with the stored token; without a token (or a manager) nothing is sent and
// the callback runs at once with 401 {"erro": "token_ausente"}. "GET" never carries a body.
void requisitar(QNetworkAccessManager *rede, const QByteArray &metodo, const QString &caminho,
                const std::optional<QJsonObject> &corpo, Resposta resposta);

// The same envelope for a call that carries no token (the registration that obtains it).
void enviarSemToken(QNetworkAccessManager *rede, const QByteArray &metodo, const QString &caminho,
                    const QJsonObject &corpo, Resposta resposta);

// The request as it goes out: base + path, headers, time limit, no redirect followed.
// An empty token leaves out the Authorization header.
QNetworkRequest montarPedido(const QString &caminho, const QString &token, bool comCorpo);

// The reply body as an object; anything that is not a JSON object gives an empty one.
QJsonObject objetoDe(const QByteArray &corpo);

// Transfer time limit of every call; a test may shorten it (0 or less restores the default).
int limiteMs();
void usarLimiteMs(int ms);

} // namespace ApiHttp
