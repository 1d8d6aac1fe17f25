/*
 * Sends the registration and the record updates to the service and turns the replies into what the
 * caller sees. ativar posts without a token; on 200 or 201, guardarCadastroFeito stores the token
 * first, then the activation date, the tenant and the e-mail flag. Any other status becomes a
 * message plus field errors from AtivacaoRegras. enviarCadastro sends the record with the stored
 * token.
 */
#include "cadastro/ativacao.h"

#include "cadastro/api_http.h"
#include "cadastro/ativacao_regras.h"
#include "base/cfg_app.h"

#include <QDate>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Ativacao {

namespace {

// Stores what a 200/201 brought; the failure message when the token cannot be kept.
bool guardarCadastroFeito(const QJsonObject &resposta, QString *erro)
{
    const QString token = resposta.value(QStringLiteral("token")).toString();
    if (token.isEmpty()) {
        *erro = QStringLiteral("O servidor respondeu sem o token do cadastro. Tente de novo.");
        return false;
    }
    ApiHttp::gravarToken(token);
    // Reading the token back proves it was kept, in the store or in the settings; a mismatch
    // reports failure even though the service did register.
    if (ApiHttp::tokenApi() != token) {
        *erro = QStringLiteral("O servidor fez o cadastro, mas não foi possível gravar neste computador. Tente de novo.");
        return false;
    }
    CfgApp::salvar(QStringLiteral("ativado_em"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    CfgApp::salvar(QStringLiteral("tenant_id"), AtivacaoRegras::textoDoValor(resposta.value(QStringLiteral("tenant_id"))));
    gravarEmailConfirmado(resposta.value(QStringLiteral("email_confirmado")).toBool());

    const QJsonValue aceite = resposta.value(QStringLiteral("aceite_termos"));
    if (aceite.toString() != QLatin1String("registrado")) {
        // Only what the service said about the terms goes to the log, never the rest of the reply.
        const QString recebido = aceite.isString()
            ? aceite.toString()
            : QString::fromUtf8(QJsonDocument(QJsonArray{aceite}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
        qWarning().noquote() << "Cadastro: o servidor não registrou o aceite dos termos:" << recebido;
    }
    return true;
}

} // namespace

void ativar(QNetworkAccessManager *rede, const Cadastro &cadastro, AoAtivar aoTerminar)
{
    const QJsonObject corpo =
        AtivacaoRegras::corpoDoCadastro(cadastro, idSistema(), QDateTime::currentDateTime());
    ApiHttp::enviarSemToken(rede, "POST", QStringLiteral("/v1/instalacoes"), corpo,
                            [aoTerminar](int status, const QJsonObject &resposta, const QString &) {
        // Status 0 (no answer) and every other code fall through to the refusal message.
        if (status == 200 || status == 201) {
            QString erro;
            if (guardarCadastroFeito(resposta, &erro))
                aoTerminar(true, AtivacaoRegras::mensagemDeCadastroFeito(resposta), ErrosDeCampo());
            else
                aoTerminar(false, erro, ErrosDeCampo());
            return;
        }
        ErrosDeCampo campos;
        const QString mensagem = AtivacaoRegras::mensagemDeCadastroRecusado(status, resposta, &campos);
        aoTerminar(false, mensagem, campos);
    });
}

void enviarCadastro(QNetworkAccessManager *rede, const Cadastro &cadastro, AoEnviar aoTerminar)
{
    ApiHttp::requisitar(rede, "PUT", QStringLiteral("/v1/vantiro/cadastro"), AtivacaoRegras::corpoDaAtualizacao(cadastro),
                        [aoTerminar](int status, const QJsonObject &resposta, const QString &) {
        // A change of address waits for its own confirmation, whoever asked for the update.
        if (resposta.value(QStringLiteral("email_troca_pendente")).isObject())
            gravarEmailConfirmado(false);
        if (!aoTerminar)
            return;
        // Desfecho maps 200 to success with no message, and anything else to a text for the user.
        const AtivacaoRegras::Desfecho desfecho = AtivacaoRegras::desfechoDaAtualizacao(status, resposta);
        aoTerminar(desfecho.ok, desfecho.mensagem);
    });
}

} // namespace Ativacao
