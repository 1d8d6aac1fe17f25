#include "cadastro/ativacao.h"

#include "cadastro/api_http.h"
#include "cadastro/confirmacao_email_dialog.h"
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

bool abrirConfirmacaoEmail(QWidget *pai, bool *corrigir)
{
    ConfirmacaoEmailDialog dialogo(pai);
    dialogo.comecar();
    dialogo.exec();
    if (corrigir)
        *corrigir = dialogo.corrigir();
    return dialogo.confirmado();
}

} // namespace Ativacao
