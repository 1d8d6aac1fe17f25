#pragma once

#include <QString>

// Check digits of the Brazilian documents, as typed (punctuation allowed).
namespace Fmt {

bool validarCpf(const QString &cpf);
bool validarCnpj(const QString &cnpj);

} // namespace Fmt
