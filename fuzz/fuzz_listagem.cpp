// The product-listing XML reader.
#include "fuzz_comum.h"

#include "spc_interno.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    QString falta;
    const QList<ConsultaCredito::Produto> produtos = ConsultaCredito::Interno::lerListagem(Fuzz::bytes(dados, tamanho), &falta);
    FUZZ_EXIGIR(falta == falta.trimmed());
    for (const ConsultaCredito::Produto &p : produtos) {
        // Only products with a code are listed, and what is read is trimmed.
        FUZZ_EXIGIR(!p.codigo.isEmpty());
        FUZZ_EXIGIR(p.codigo == p.codigo.trimmed() && p.nome == p.nome.trimmed());
    }
    return 0;
}
