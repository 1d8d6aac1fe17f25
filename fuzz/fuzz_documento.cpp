// The CPF/CNPJ check digits, against a second, independent reading of the same rules.
#include "fuzz_comum.h"

#include "consultar/fmt_validacao.h"

namespace {

// Returns true for an empty string, since the loop never runs; both callers check the length
// first, so it only ever sees 11 or 14 characters.
bool todosIguais(const QString &s)
{
    for (const QChar c : s) {
        if (c != s.front())
            return false;
    }
    return true;
}

// Keeps only ASCII digits and ignores every other character, so punctuation, spaces and letters
// anywhere in the text do not change the verdict.
bool cpfDeReferencia(const QString &texto)
{
    QString d;
    for (const QChar c : texto) {
        if (c.unicode() >= '0' && c.unicode() <= '9')
            d += c;
    }
    if (d.size() != 11 || todosIguais(d))
        return false;
    for (int quantos = 9; quantos <= 10; ++quantos) {
        int soma = 0;
        for (int i = 0; i < quantos; ++i)
            soma += (d.at(i).unicode() - '0') * (quantos + 1 - i);
        // Same as 11 minus the remainder, with 10 and 11 becoming 0. For 529.982.247-25 the first
        // pass gives 5·10+2·9+9·8+9·7+8·6+2·5+2·4+4·3+7·2 = 295, and 2950 % 11 = 2, so the check
        // digit is 2.
        const int dv = (soma * 10) % 11 % 10;
        if (dv != d.at(quantos).unicode() - '0')
            return false;
    }
    return true;
}

// Letters are kept upper-cased and weighed by their code minus '0' ('A' counts 17); only the last
// two characters must be digits.
bool cnpjDeReferencia(const QString &texto)
{
    QString c;
    for (const QChar ch : texto.toUpper()) {
        const ushort u = ch.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z'))
            c += ch;
    }
    if (c.size() != 14 || todosIguais(c))
        return false;
    for (int i = 12; i < 14; ++i) {
        if (c.at(i).unicode() < '0' || c.at(i).unicode() > '9')
            return false;
    }
    for (int quantos = 12; quantos <= 13; ++quantos) {
        int soma = 0;
        for (int i = 0; i < quantos; ++i) {
            // Weights run 2..9 from the right, starting over after 9.
            const int peso = 2 + (quantos - 1 - i) % 8;
            soma += (c.at(i).unicode() - '0') * peso;
        }
        const int r = soma % 11;
        // A remainder of 0 or 1 gives check digit 0.
        if ((r < 2 ? 0 : 11 - r) != c.at(quantos).unicode() - '0')
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QByteArray bytes = Fuzz::bytes(dados, tamanho);
    // UTF-8 and, from the same bytes, UTF-16: the field hands over any text the user can paste.
    const QString textos[] = {QString::fromUtf8(bytes),
                              QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2)};
    for (const QString &t : textos) {
        // The reference and the application must agree on every input, accepting and refusing
        // alike.
        FUZZ_EXIGIR(Fmt::validarCpf(t) == cpfDeReferencia(t));
        FUZZ_EXIGIR(Fmt::validarCnpj(t) == cnpjDeReferencia(t));
    }
    return 0;
}
