// The stored-answer decoding (Base64, length prefix, zlib) that a damaged database feeds.
#include "fuzz_comum.h"

#include "formato/resposta_guardada.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 1)
        return 0;
    const QByteArray resto = Fuzz::bytes(dados + 1, tamanho - 1);
    switch (dados[0] % 3) {
    case 0: { // the column's text as it lies in the database
        const QByteArray r = RespostaGuardada::decodificar(QString::fromLatin1(resto));
        FUZZ_EXIGIR(r.size() <= RespostaGuardada::kMaior);
        break;
    }
    case 1: { // the compressed bytes themselves, length prefix included
        const QByteArray r = RespostaGuardada::decodificar(QString::fromLatin1(resto.toBase64()));
        FUZZ_EXIGIR(r.size() <= RespostaGuardada::kMaior);
        break;
    }
    default: // whatever is stored comes back byte for byte
        FUZZ_EXIGIR(RespostaGuardada::decodificar(RespostaGuardada::codificar(resto)) == resto);
        break;
    }
    return 0;
}
