#pragma once

// Helpers shared by the library's own sources; not part of its interface.

#include "spc_consulta.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace ConsultaCredito::Interno {

// "R$ 1.234,50": built by hand, since the locale's currency form puts a no-break space after R$.
QString dinheiro(double valor);

// The bureau's authentication layer answers errors in plain text, not JSON: for a status of 400 or
// above, a short text body's first line is the message. Empty when the body is not such a text.
QString mensagemEmTextoPuro(int status, const QByteArray &bytes);

// Products and the last fault text of a product-listing answer; a malformed document ends the
// reading and what was read until then counts. `legivel`, when given, tells whether the whole
// document was well-formed XML.
QList<Produto> lerListagem(const QByteArray &bytes, QString *falta, bool *legivel = nullptr);

} // namespace ConsultaCredito::Interno
