// The live document mask of the consult screen: any text, any cursor.
#include "fuzz_comum.h"

#include "mascara_documento.h"

namespace {

int digitosAntes(const QString &texto, int cursor)
{
    int n = 0;
    for (int i = 0; i < cursor && i < texto.size(); ++i)
        n += texto.at(i).unicode() >= '0' && texto.at(i).unicode() <= '9';
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho < 1)
        return 0;
    const QString texto = QString::fromUtf8(Fuzz::bytes(dados + 1, tamanho - 1));
    const int cursor = int(dados[0]) - 8; // a few positions outside the text, too
    using namespace MascaraDocumento;

    const QString d = digitos(texto);
    const QString mascarado = mascarar(d);
    FUZZ_EXIGIR(digitos(mascarado) == d.left(kMaximoDigitos));
    FUZZ_EXIGIR(mascarado.size() <= 18);
    for (const QChar c : mascarado)
        FUZZ_EXIGIR(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('/'));

    const Edicao e = formatar(texto, cursor);
    FUZZ_EXIGIR(e.texto == mascarado);
    FUZZ_EXIGIR(e.cursor >= 0 && e.cursor <= e.texto.size());
    const int antes = qMin(digitosAntes(texto, qBound(0, cursor, int(texto.size()))), int(d.left(kMaximoDigitos).size()));
    FUZZ_EXIGIR(digitosAntes(e.texto, e.cursor) == antes);
    // Masking what the mask made changes nothing: the field does not fight the user.
    const Edicao de_novo = formatar(e.texto, e.cursor);
    FUZZ_EXIGIR(de_novo.texto == e.texto && de_novo.cursor == e.cursor);

    for (const bool frente : {true, false}) {
        const int c = cursorParaApagar(e.texto, cursor, frente);
        FUZZ_EXIGIR(c == cursor || (c >= 0 && c <= e.texto.size()));
    }
    return 0;
}
