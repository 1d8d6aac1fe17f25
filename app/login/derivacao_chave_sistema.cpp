/*
 * Picks one implementation at compile time: CNG when building for Windows, otherwise libcrypto
 * when the build defines its OpenSSL macro, otherwise a stub that always fails so the caller falls
 * back to Qt. The Windows branch is tested first, so it wins even when both are defined.
 */
#include "login/derivacao_chave_sistema.h"

#if defined(Q_OS_WIN)
#include "login/derivacao_chave_windows.h"
#elif defined(TARVELA_COM_OPENSSL)
#include <openssl/evp.h>
#endif

namespace DerivacaoChave::Sistema {

#if defined(Q_OS_WIN)

bool pbkdf2Sha256(const QByteArray &senha, const QByteArray &sal, int iteracoes, int tamanho, QByteArray *chave)
{
    // The key is built in a local buffer and copied to `chave` only on success, so a failure
    // leaves it unchanged.
    QByteArray saida(tamanho, Qt::Uninitialized);
    if (!DerivacaoChaveWindows::pbkdf2Sha256(reinterpret_cast<const unsigned char *>(senha.constData()),
                                             static_cast<unsigned long>(senha.size()),
                                             reinterpret_cast<const unsigned char *>(sal.constData()),
                                             static_cast<unsigned long>(sal.size()),
                                             static_cast<unsigned long long>(iteracoes),
                                             reinterpret_cast<unsigned char *>(saida.data()),
                                             static_cast<unsigned long>(saida.size())))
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
    // PKCS5_PBKDF2_HMAC returns 1 on success; the sizes are narrowed to int for its signature.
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

// With no platform implementation this always fails, and nome stays empty.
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
