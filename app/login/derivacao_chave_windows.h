#pragma once

// PBKDF2-HMAC-SHA-256 through the Windows system's CNG (BCryptDeriveKeyPBKDF2), over plain bytes so
// that it builds without Qt: the cross-built checks run it under Wine. Windows only; the Qt-facing
// DerivacaoChave::Sistema calls it there.
namespace DerivacaoChaveWindows {

// Writes `tamanhoChave` bytes to `chave`; false when CNG refused or failed (then `chave` holds
// nothing to rely on). The password and the salt may be empty.
bool pbkdf2Sha256(const unsigned char *senha, unsigned long tamanhoSenha, const unsigned char *sal,
                  unsigned long tamanhoSal, unsigned long long iteracoes, unsigned char *chave,
                  unsigned long tamanhoChave);

} // namespace DerivacaoChaveWindows
