/*
 * Returns the stored installation id when, trimmed and lower-cased, it parses as a UUID; otherwise
 * it creates a new lower-case UUID, saves it and returns it.
 */
#include "cadastro/instalacao.h"

#include "base/cfg_app.h"

#include <QUuid>

namespace Instalacao {

QString id()
{
    const QString chave = QStringLiteral("instalacao_id");
    const QString guardado = CfgApp::valor(chave).trimmed().toLower();
    if (!QUuid::fromString(guardado).isNull())
        return guardado;
    const QString novo = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    CfgApp::salvar(chave, novo);
    return novo;
}

} // namespace Instalacao
