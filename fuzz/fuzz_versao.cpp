// The version document reader of the update check.
#include "fuzz_comum.h"

#include "versao_regras.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    // Built once for the whole run; the seed documents are written against this name and the 1.0.0
    // version.
    static const BrivelVersao::Programa programa{QStringLiteral("tarvela"), QStringLiteral("Tarvela"), QStringLiteral("1.0.0")};
    const BrivelVersao::Regras::Anuncio a = BrivelVersao::Regras::lerDocumento(Fuzz::bytes(dados, tamanho), programa);
    if (a.novo) {
        // An announced version must be newer and appear in the question; the hint and informative
        // texts are only called, so that a crash in them is found.
        FUZZ_EXIGIR(BrivelVersao::Regras::maisNova(a.versao, programa.versao));
        FUZZ_EXIGIR(!BrivelVersao::Regras::textoBotao(a.versao).isEmpty());
        FUZZ_EXIGIR(BrivelVersao::Regras::textoPergunta(programa, a.versao).contains(a.versao));
        BrivelVersao::Regras::dicaBotao(programa.versao, a.notas);
        BrivelVersao::Regras::textoInformativo(programa.nome, a.notas);
    } else {
        // Nothing is announced, so neither a version nor notes may leak out.
        FUZZ_EXIGIR(a.versao.isEmpty() && a.notas.isEmpty());
    }
    return 0;
}
