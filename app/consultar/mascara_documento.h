#pragma once

#include <QString>

// The CPF/CNPJ mask of the consult screen, applied while the user types. A CNPJ may carry capital
// letters in its first 12 places, so the mask counts characters (digits and letters), not digits.
namespace MascaraDocumento {

// A CNPJ has 14 characters; anything typed beyond them is dropped.
inline constexpr int kMaximoCaracteres = 14;

// The ASCII digits and letters of `texto`, in order, letters in capitals: the document without punctuation.
QString caracteres(const QString &texto);

// Punctuates the first 14 characters as far as they go: up to 11 digits as a CPF (000.000.000-00),
// 12 or more characters, or any letter, as a CNPJ (00.000.000/0000-00); nothing gives an empty text.
QString mascarar(const QString &caracteres);

struct Edicao {
    QString texto;
    int cursor = 0;
};

// The field after a user's edit: `texto` masked again (lower case in capitals), the cursor right after the
// same character it followed before (at the start when none preceded it).
Edicao formatar(const QString &texto, int cursor);

// Where the cursor goes before Delete (`paraFrente`) or Backspace acts, so that the key removes a
// character rather than a separator the mask would only put back.
int cursorParaApagar(const QString &texto, int cursor, bool paraFrente);

} // namespace MascaraDocumento
