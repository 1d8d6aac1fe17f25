/*
 * Asks the service for the e-mail state and stores it only on a 200; on any other status the
 * stored flag stays as it was, and the callback still gets it.
 */
#include "cadastro/ativacao.h"

#include "cadastro/api_http.h"
#include "cadastro/confirmacao_email_regras.h"

namespace Ativacao {

void consultarEmail(QNetworkAccessManager *rede, AoConsultarEmail aoTerminar)
{
    ApiHttp::requisitar(rede, "GET", QStringLiteral("/v1/vantiro/email"), std::nullopt,
                        [aoTerminar](int status, const QJsonObject &resposta, const QString &) {
        if (status == 200)
            gravarEmailConfirmado(ConfirmacaoEmail::confirmadoNoStatus(resposta));
        if (aoTerminar)
            aoTerminar(emailConfirmado());
    });
}

} // namespace Ativacao
