#pragma once

#include <QByteArray>
#include <QString>

// The platform's own PBKDF2-HMAC-SHA-256: libcrypto where the build found OpenSSL, CNG on
// Windows, nothing elsewhere.
namespace DerivacaoChave::Sistema {

// False when the platform offers none or it failed; then `chave` is left alone.
bool pbkdf2Sha256(const QByteArray &senha, const QByteArray &sal, int iteracoes, int tamanho, QByteArray *chave);

// "openssl", "cng", or empty when there is none.
QString nome();

} // namespace DerivacaoChave::Sistema
