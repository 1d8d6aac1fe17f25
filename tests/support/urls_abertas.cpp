/*
 * Registers itself as the desktop handler for one URL scheme while alive, recording each URL
 * passed to abrir, and unregisters on destruction.
 */
#include "urls_abertas.h"

#include <QDesktopServices>

namespace Testes {

UrlsAbertas::UrlsAbertas(const QString &esquema, QObject *parent) : QObject(parent), esquema_(esquema)
{
    QDesktopServices::setUrlHandler(esquema_, this, "abrir");
}

UrlsAbertas::~UrlsAbertas()
{
    QDesktopServices::unsetUrlHandler(esquema_);
}

void UrlsAbertas::abrir(const QUrl &url)
{
    urls_ << url;
}

} // namespace Testes
