#pragma once

// Helpers shared by the library's own sources; not part of its interface.

#include <QString>

namespace ConsultaCredito::Interno {

// "R$ 1.234,50": built by hand, since the locale's currency form puts a no-break space after R$.
QString dinheiro(double valor);

} // namespace ConsultaCredito::Interno
