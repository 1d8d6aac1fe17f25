/*
 * Opens the CNG SHA-256 provider in HMAC mode, derives the key with BCryptDeriveKeyPBKDF2 and
 * closes the provider again.
 */
#include "login/derivacao_chave_windows.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <bcrypt.h>
#ifndef BCRYPT_SUCCESS
// For headers without the macro: an NTSTATUS of zero or above is success.
#define BCRYPT_SUCCESS(estado) (((NTSTATUS)(estado)) >= 0)
#endif

namespace DerivacaoChaveWindows {

bool pbkdf2Sha256(const unsigned char *senha, unsigned long tamanhoSenha, const unsigned char *sal,
                  unsigned long tamanhoSal, unsigned long long iteracoes, unsigned char *chave,
                  unsigned long tamanhoChave)
{
    BCRYPT_ALG_HANDLE algoritmo = nullptr;
    // The HMAC flag makes the provider usable as PBKDF2's pseudorandom function; when opening
    // fails there is nothing to close.
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algoritmo, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        return false;
    // CNG takes non-const buffers but does not write to the password or the salt.
    const NTSTATUS estado = BCryptDeriveKeyPBKDF2(algoritmo, const_cast<PUCHAR>(senha), ULONG(tamanhoSenha),
                                                  const_cast<PUCHAR>(sal), ULONG(tamanhoSal), ULONGLONG(iteracoes),
                                                  PUCHAR(chave), ULONG(tamanhoChave), 0);
    BCryptCloseAlgorithmProvider(algoritmo, 0);
    return BCRYPT_SUCCESS(estado);
}

} // namespace DerivacaoChaveWindows
