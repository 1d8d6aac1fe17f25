#include "sem_site_real.h"

#include "versao_site.h"

#include <QUrl>

namespace Testes {

void semSiteReal()
{
    // Port 1 on loopback: nothing listens there, so a stray check fails at once and stays here.
    BrivelVersao::Site::usarOrigemDeTeste(QUrl(QStringLiteral("http://127.0.0.1:1")));
}

namespace {
// Linked as an object into every test program that has the main window, so it runs before any test.
const bool isolado = (semSiteReal(), true);
} // namespace

} // namespace Testes
