#include "login/derivacao_chave_sistema.h"

#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <bcrypt.h>
#ifndef BCRYPT_SUCCESS
#define BCRYPT_SUCCESS(estado) (((NTSTATUS)(estado)) >= 0)
#endif
#elif defined(TARVELA_COM_OPENSSL)
#include <openssl/evp.h>
#endif

namespace DerivacaoChave::Sistema {

#if defined(Q_OS_WIN)

bool pbkdf2Sha256(const QByteArray &senha, const QByteArray &sal, int iteracoes, int tamanho, QByteArray *chave)
{
    BCRYPT_ALG_HANDLE algoritmo = nullptr;
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&algoritmo, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                    BCRYPT_ALG_HANDLE_HMAC_FLAG)))
        return false;
    QByteArray saida(tamanho, Qt::Uninitialized);
    // CNG takes non-const buffers but does not write to the password or the salt.
    const NTSTATUS estado = BCryptDeriveKeyPBKDF2(
        algoritmo, reinterpret_cast<PUCHAR>(const_cast<char *>(senha.constData())), ULONG(senha.size()),
        reinterpret_cast<PUCHAR>(const_cast<char *>(sal.constData())), ULONG(sal.size()), ULONGLONG(iteracoes),
        reinterpret_cast<PUCHAR>(saida.data()), ULONG(saida.size()), 0);
    BCryptCloseAlgorithmProvider(algoritmo, 0);
    if (!BCRYPT_SUCCESS(estado))
        return false;
    *chave = saida;
    return true;
}

QString nome()
{
    return QStringLiteral("cng");
}

#elif defined(TARVELA_COM_OPENSSL)

bool pbkdf2Sha256(const QByteArray &senha, const QByteArray &sal, int iteracoes, int tamanho, QByteArray *chave)
{
    QByteArray saida(tamanho, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(senha.constData(), int(senha.size()), reinterpret_cast<const unsigned char *>(sal.constData()),
                          int(sal.size()), iteracoes, EVP_sha256(), tamanho,
                          reinterpret_cast<unsigned char *>(saida.data()))
        != 1)
        return false;
    *chave = saida;
    return true;
}

QString nome()
{
    return QStringLiteral("openssl");
}

#else

bool pbkdf2Sha256(const QByteArray &, const QByteArray &, int, int, QByteArray *)
{
    return false;
}

QString nome()
{
    return QString();
}

#endif

} // namespace DerivacaoChave::Sistema
