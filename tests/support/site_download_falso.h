#pragma once

#include "servidor_falso.h"

#include <QString>

// A fake download site: the fake HTTP server, serving version documents at the site's paths.
namespace Testes {

// A version document. An empty `notas` leaves the member out.
QByteArray documentoVersao(const QString &programa, const QString &versao, const QString &notas = QString(),
                           const QString &sistema = QStringLiteral("windows"));

class SiteDownloadFalso : public ServidorFalso
{
    Q_OBJECT
public:
    // "/baixar/<programa>/ultima-windows.json"
    static QByteArray caminhoDocumento(const QString &programa);

    explicit SiteDownloadFalso(QObject *parent = nullptr) : ServidorFalso(parent) {}

    // Answers that program's document path with 200 and the document, from now on.
    void publicar(const QString &programa, const QString &versao, const QString &notas = QString());
};

} // namespace Testes
