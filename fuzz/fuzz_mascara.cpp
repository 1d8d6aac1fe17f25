// The live document mask of the consult screen: any text, any cursor.
#include "fuzz_comum.h"

#include "consultar/mascara_documento.h"

namespace {

bool doDocumento(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// Characters of the document (digits and letters) before `cursor`.
int antesDe(const QString &texto, int cursor)
{
    int n = 0;
    for (int i = 0; i < cursor && i < texto.size(); ++i)
        n += doDocumento(texto.at(i));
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

    const QString d = caracteres(texto);
    const QString mascarado = mascarar(d);
    FUZZ_EXIGIR(caracteres(mascarado) == d.left(kMaximoCaracteres));
    FUZZ_EXIGIR(mascarado.size() <= 18);
    bool temLetra = false;
    for (const QChar c : mascarado) {
        FUZZ_EXIGIR((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                    || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('/'));
        temLetra = temLetra || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    }
    // A CPF is digits only: with a letter the shape is the CNPJ's (a "/" once 9 characters are there).
    if (temLetra && d.size() >= 9)
        FUZZ_EXIGIR(mascarado.contains(QLatin1Char('/')));

    const Edicao e = formatar(texto, cursor);
    FUZZ_EXIGIR(e.texto == mascarado);
    FUZZ_EXIGIR(e.cursor >= 0 && e.cursor <= e.texto.size());
    const int antes = qMin(antesDe(texto, qBound(0, cursor, int(texto.size()))), int(d.left(kMaximoCaracteres).size()));
    FUZZ_EXIGIR(antesDe(e.texto, e.cursor) == antes);
    // Masking what the mask made changes nothing: the field does not fight the user.
    const Edicao de_novo = formatar(e.texto, e.cursor);
    FUZZ_EXIGIR(de_novo.texto == e.texto && de_novo.cursor == e.cursor);

    for (const bool frente : {true, false}) {
        const int c = cursorParaApagar(e.texto, cursor, frente);
        FUZZ_EXIGIR(c == cursor || (c >= 0 && c <= e.texto.size()));
    }
    return 0;
}
