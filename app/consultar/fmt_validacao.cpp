/*
 * Validates the check digits of CPF and CNPJ numbers. Punctuation and any other characters outside
 * the document are first filtered out with a plain loop. The validator then rejects wrong lengths
 * and strings of one repeated character, and recomputes both check digits.
 */
#include "consultar/fmt_validacao.h"

#include <QRegularExpression>

namespace Fmt {

namespace {

// An empty string counts as all equal; both callers check the length first.
bool todosIguais(const QString &s)
{
    for (const QChar ch : s) {
        if (ch != s.front())
            return false;
    }
    return true;
}

// The characters of `texto` that `aceito` keeps. A plain loop, not a regular expression: text that
// is not valid UTF-16 (a lone surrogate) makes every match fail, and nothing would be removed.
template <typename Aceito>
QString somente(const QString &texto, Aceito aceito)
{
    QString saida;
    for (const QChar ch : texto) {
        if (aceito(ch.unicode()))
            saida.append(ch);
    }
    return saida;
}

bool digitoAscii(char16_t u)
{
    return u >= u'0' && u <= u'9';
}

// Each character counts as its code minus '0', so a digit counts its own value and a capital
// letter counts more (for example, "A" counts 17). The result is weighted by `pesos` position by
// position.
int digitoCnpj(const QString &base, const int *pesos)
{
    int soma = 0;
    for (int i = 0; i < base.size(); ++i)
        soma += (base.at(i).unicode() - '0') * pesos[i];
    // A remainder of 0 or 1 gives digit 0; otherwise 11 minus the remainder, so a remainder of 7
    // gives 4.
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

int digitoCpf(const QString &digitos, int quantos)
{
    int soma = 0;
    for (int i = 0; i < quantos; ++i)
        soma += digitos.at(i).digitValue() * (quantos + 1 - i);
    // Weights run from quantos+1 down to 2. For example, a sum of 162 gives 1620 % 11 = 3, so the
    // digit is 3; a remainder of 10 becomes 0.
    const int r = (soma * 10) % 11;
    return r == 10 ? 0 : r;
}

} // namespace

bool validarCpf(const QString &cpf)
{
    const QString d = somente(cpf, digitoAscii);
    // The repeated-character check turns away strings such as eleven equal digits before any
    // arithmetic is done.
    if (d.size() != 11 || todosIguais(d))
        return false;
    return digitoCpf(d, 9) == d.at(9).digitValue() && digitoCpf(d, 10) == d.at(10).digitValue();
}

bool validarCnpj(const QString &cnpj)
{
    static const QRegularExpression formato(QStringLiteral("^[0-9A-Z]{12}[0-9]{2}$"));
    const QString c = somente(cnpj.toUpper(), [](char16_t u) { return digitoAscii(u) || (u >= u'A' && u <= u'Z'); });
    // The regular expression runs only on the filtered text, which is plain ASCII. The format
    // requires letters or digits in the first 12 places and digits in the last two.
    if (!formato.match(c).hasMatch() || todosIguais(c))
        return false;
    static const int pesos1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int pesos2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    // The first digit is computed over the 12-character base; the second is computed over the base
    // plus the first check digit.
    return digitoCnpj(c.left(12), pesos1) == c.at(12).unicode() - '0'
        && digitoCnpj(c.left(13), pesos2) == c.at(13).unicode() - '0';
}

} // namespace Fmt
