// The stored-hash reader of the local login, and the constant-time comparison beside it.
#include "fuzz_comum.h"

#include "login/auth_sistema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QByteArray bytes = Fuzz::bytes(dados, tamanho);
    AuthSistema::HashGuardado hash;
    if (AuthSistema::lerHash(QString::fromUtf8(bytes), &hash)) {
        // Only what the login can check in reasonable time, with a key of the right size.
        FUZZ_EXIGIR(hash.iteracoes >= 1 && hash.iteracoes <= AuthSistema::maximoIteracoes);
        FUZZ_EXIGIR(hash.chave.size() == AuthSistema::bytesDaChave);
        // What was read, written again, reads back the same.
        AuthSistema::HashGuardado de_novo;
        FUZZ_EXIGIR(AuthSistema::lerHash(AuthSistema::montarHash(hash.iteracoes, hash.sal, hash.chave), &de_novo));
        FUZZ_EXIGIR(de_novo.iteracoes == hash.iteracoes && de_novo.sal == hash.sal && de_novo.chave == hash.chave);
    }
    const QByteArray a = bytes.left(bytes.size() / 2);
    const QByteArray b = bytes.mid(bytes.size() / 2);
    FUZZ_EXIGIR(AuthSistema::iguaisEmTempoConstante(a, b) == (a == b));
    FUZZ_EXIGIR(AuthSistema::iguaisEmTempoConstante(a, a));
    return 0;
}
