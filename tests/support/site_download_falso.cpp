/*
 * Builds the JSON version documents the fake download site serves and registers them at each
 * program's Windows document path on the fake server, so a test publishes a version before the
 * code under test fetches it.
 */
#include "site_download_falso.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Testes {

QByteArray documentoVersao(const QString &programa, const QString &versao, const QString &notas, const QString &sistema)
{
    QJsonObject objeto{{QStringLiteral("programa"), programa},
                       {QStringLiteral("sistema"), sistema},
                       {QStringLiteral("versao"), versao}};
    // Leaving the member out, rather than sending it empty, lets tests cover a document without
    // notes.
    if (!notas.isEmpty())
        objeto.insert(QStringLiteral("notas"), notas);
    return QJsonDocument(objeto).toJson(QJsonDocument::Compact);
}

QByteArray SiteDownloadFalso::caminhoDocumento(const QString &programa)
{
    return "/baixar/" + programa.toUtf8() + "/ultima-windows.json";
}

void SiteDownloadFalso::publicar(const QString &programa, const QString &versao, const QString &notas)
{
    responder(caminhoDocumento(programa), RespostaFalsa::json(200, documentoVersao(programa, versao, notas)));
}

} // namespace Testes
