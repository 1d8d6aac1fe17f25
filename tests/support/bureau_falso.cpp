/*
 * Gives the fake bureau's fixed request paths as static values for tests and routes.
 */
#include "bureau_falso.h"

namespace Testes {

QByteArray BureauFalso::caminhoConsulta()
{
    return QByteArrayLiteral("/spcconsulta/recurso/consulta/padrao");
}

QByteArray BureauFalso::caminhoProdutos()
{
    return QByteArrayLiteral("/spc/remoting/ws/consulta/consultaWebService");
}

} // namespace Testes
