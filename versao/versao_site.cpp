/*
 * Keeps the current download origin in a function-local static URL that starts at base;
 * enderecoDocumento builds on it. host reads base directly, so user messages name the real site
 * even during a test. usarOrigemDeTeste swaps the origin only after origemDeTesteAceita passes,
 * and usarOrigemReal restores base.
 */
#include "versao_site.h"

#include "versao_regras.h"

#include <QHostAddress>

namespace BrivelVersao::Site {

namespace {

QUrl &atual()
{
    static QUrl origem(QString::fromLatin1(base));
    return origem;
}

} // namespace

QString host()
{
    return QUrl(QString::fromLatin1(base)).host();
}

QUrl origem()
{
    return atual();
}

QUrl enderecoDocumento(const QString &programa)
{
    QUrl endereco = atual();
    endereco.setPath(Regras::caminhoDocumento(programa));
    return endereco;
}

bool origemDeTesteAceita(const QUrl &origem)
{
    if (!origem.isValid() || origem.scheme() != QLatin1String("http") || origem.host().isEmpty())
        return false;
    if (!origem.userInfo().isEmpty() || origem.hasQuery() || origem.hasFragment())
        return false;
    if (!origem.path().isEmpty() && origem.path() != QLatin1String("/"))
        return false;
    if (origem.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress endereco;
    // An IP literal must parse and be loopback; any other host name but localhost fails setAddress
    // and is refused.
    return endereco.setAddress(origem.host()) && endereco.isLoopback();
}

bool usarOrigemDeTeste(const QUrl &origem)
{
    if (!origemDeTesteAceita(origem))
        return false;
    QUrl limpa = origem;
    limpa.setPath(QString());
    atual() = limpa;
    return true;
}

void usarOrigemReal()
{
    atual() = QUrl(QString::fromLatin1(base));
}

} // namespace BrivelVersao::Site
