/*
 * Formats money in Brazilian notation with two decimals and an "R$ " prefix.
 */
#include "spc_interno.h"

#include <QLocale>

namespace ConsultaCredito::Interno {

QString dinheiro(double valor)
{
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("R$ ") + brasil.toString(valor, 'f', 2);
}

} // namespace ConsultaCredito::Interno
