/*
 * Runs one update check. verificar asks Regras whether a check may start, marks itself busy, and
 * fetches the program's version document from the current Site origin, with the transfer limit
 * from tempos() and the cache bypassed. The finished handler clears the busy flag, drops errors
 * and non-2xx statuses, and leaves it to Regras::lerDocumento whether disponivel is emitted.
 */
#include "versao_nova.h"

#include "versao_regras.h"
#include "versao_site.h"
#include "versao_tempos.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace BrivelVersao {

VersaoNova::VersaoNova(QNetworkAccessManager *rede, const Programa &programa, QObject *parent)
    : QObject(parent), rede_(rede), programa_(programa)
{
}

void VersaoNova::verificar()
{
    if (!Regras::podeVerificar(!rede_.isNull(), emAndamento_, programa_))
        return;
    emAndamento_ = true;

    QNetworkRequest pedido(Site::enderecoDocumento(programa_.programa));
    pedido.setTransferTimeout(tempos().limiteTransferenciaMs);
    pedido.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    // Only the site itself is believed: a redirect ends the check like any other failure.
    pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply *resposta = rede_->get(pedido);
    // The guarded pointer lets the handler notice if this object was destroyed before the reply
    // finished; the reply is queued for deletion first, so it is released either way.
    QPointer<VersaoNova> eu(this);
    connect(resposta, &QNetworkReply::finished, resposta, [eu, resposta] {
        resposta->deleteLater();
        if (!eu)
            return;
        // Cleared before the status test, so a failed fetch still lets the next verificar start.
        eu->emAndamento_ = false;
        const int status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Failures stay silent: the next scheduled check tries again.
        if (resposta->error() != QNetworkReply::NoError || status < 200 || status > 299)
            return;
        const Regras::Anuncio anuncio = Regras::lerDocumento(resposta->readAll(), eu->programa_);
        if (anuncio.novo)
            Q_EMIT eu->disponivel(anuncio.versao, anuncio.notas);
    });
}

} // namespace BrivelVersao
