/*
 * Holds the two bureau origins in one static pair, initialised from the fixed addresses. origemDe
 * reads the pair, usarOrigensDeTeste replaces it only when both candidates pass origemLocal, and
 * usarOrigensReais restores the fixed pair.
 */
#include "spc_origens.h"

#include <QHostAddress>

namespace ConsultaCredito {

namespace {

struct Par {
    QUrl producao;
    QUrl treinamento;
};

Par reais()
{
    return {QUrl(QString::fromLatin1(Origens::producao)), QUrl(QString::fromLatin1(Origens::treinamento))};
}

Par &atuais()
{
    static Par par = reais();
    return par;
}

} // namespace

bool origemLocal(const QUrl &origem)
{
    if (!origem.isValid() || origem.isRelative())
        return false;
    const QString esquema = origem.scheme();
    if (esquema != QLatin1String("http") && esquema != QLatin1String("https"))
        return false;
    if (!origem.userInfo().isEmpty() || origem.hasQuery() || origem.hasFragment())
        return false;
    if (!origem.path().isEmpty() && origem.path() != QLatin1String("/"))
        return false;
    const QString host = origem.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress endereco;
    if (!endereco.setAddress(host))
        return false;
    return endereco.isLoopback();
}

QUrl origemDe(const QString &ambiente)
{
    return ambiente == QLatin1String("producao") ? atuais().producao : atuais().treinamento;
}

bool usarOrigensDeTeste(const QUrl &producao, const QUrl &treinamento)
{
    if (!origemLocal(producao) || !origemLocal(treinamento))
        return false;
    QUrl p = producao;
    QUrl t = treinamento;
    // The request path is appended to the origin, so keep it bare.
    p.setPath(QString());
    t.setPath(QString());
    atuais() = {p, t};
    return true;
}

void usarOrigensReais()
{
    atuais() = reais();
}

} // namespace ConsultaCredito
