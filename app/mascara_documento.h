#pragma once

#include <QString>

// The CPF/CNPJ mask of the consult screen, applied while the user types.
namespace MascaraDocumento {

// A CNPJ has 14 digits; anything typed beyond them is dropped.
inline constexpr int kMaximoDigitos = 14;

// The ASCII digits of `texto`, in order.
QString digitos(const QString &texto);

// Punctuates the first 14 digits as far as they go: up to 11 as a CPF (000.000.000-00),
// 12 or more as a CNPJ (00.000.000/0000-00); no digits give an empty text.
QString mascarar(const QString &digitos);

struct Edicao {
    QString texto;
    int cursor = 0;
};

// The field after a user's edit: `texto` masked again, the cursor right after the same digit
// it followed before (at the start when no digit preceded it).
Edicao formatar(const QString &texto, int cursor);

// Where the cursor goes before Delete (`paraFrente`) or Backspace acts, so that the key removes a
// digit rather than a separator the mask would only put back.
int cursorParaApagar(const QString &texto, int cursor, bool paraFrente);

} // namespace MascaraDocumento
