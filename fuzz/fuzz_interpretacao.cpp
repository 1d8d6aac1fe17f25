// Answer interpretation: any status, any bytes.
#include "fuzz_comum.h"

#include "spc_consulta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 2)
        return 0;
    const int status = Fuzz::status(dados[0], dados[1]);
    const QByteArray corpo = Fuzz::bytes(dados + 2, tamanho - 2);
    const ConsultaCredito::Resultado r = ConsultaCredito::interpretar(status, corpo);

    // Either a credit result or a failure that tells the user something.
    FUZZ_EXIGIR(r.ok == r.mensagem.isEmpty());
    FUZZ_EXIGIR(!r.ok || status == 200);
    if (!r.ok) {
        FUZZ_EXIGIR(r.quadros.isEmpty() && r.protocolo.isEmpty() && r.nome.isEmpty() && !r.restricao);
    }
    FUZZ_EXIGIR(r.quadros.size() <= 16);
    for (const ConsultaCredito::Quadro &q : r.quadros) {
        FUZZ_EXIGIR(!q.titulo.isEmpty());
        // 30 lines and, beyond them, the one that counts the rest.
        FUZZ_EXIGIR(q.linhas.size() <= 31);
        for (const QString &linha : q.linhas)
            FUZZ_EXIGIR(!linha.isEmpty());
    }
    // The same bytes always give the same report: a stored answer is interpreted again later.
    const ConsultaCredito::Resultado outra = ConsultaCredito::interpretar(status, corpo);
    FUZZ_EXIGIR(outra.mensagem == r.mensagem && outra.protocolo == r.protocolo && outra.quadros.size() == r.quadros.size());
    return 0;
}
