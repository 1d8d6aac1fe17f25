/*
 * Turns the bureau settings and the typed document into the consult screen's status texts and its
 * go-ahead flag. textoProntidao and conferir both use operadorConfigurado, and conferir uses the
 * validators in Fmt. Every text is an HTML span coloured green, red or amber, so the labels
 * showing it must be in rich text.
 */
#include "consultar/consultar_regras.h"

#include "consultar/fmt_validacao.h"

namespace ConsultarRegras {

namespace {

const QString kVerde = QStringLiteral("#2f9e44");
const QString kVermelho = QStringLiteral("#d64545");
const QString kAmbar = QStringLiteral("#b08900");

QString colorido(const QString &cor, const QString &texto)
{
    return QStringLiteral("<span style='color:%1'>%2</span>").arg(cor, texto);
}

} // namespace

bool operadorConfigurado(const ConsultaCredito::Config &config)
{
    // A field holding only spaces still counts as filled, since nothing is trimmed.
    return !config.operador.isEmpty() && !config.produtoPf.isEmpty() && !config.produtoPj.isEmpty();
}

QString textoProntidao(const ConsultaCredito::Config &config)
{
    if (!operadorConfigurado(config))
        return colorido(kAmbar, QStringLiteral("⚠ Falta configurar o SPC: o código do operador da CDL e os "
                                               "produtos (botão <b>Configurar o SPC...</b>)."));
    // Only the exact value "producao" counts as live; any other environment value, empty included,
    // gets the training text.
    if (config.ambiente == QLatin1String("producao"))
        return colorido(kVerde, QStringLiteral("✅ Pronto para consultar, com o operador %1.")
                                    .arg(config.operador.toHtmlEscaped()));
    return colorido(kAmbar, QStringLiteral("Ambiente de <b>teste</b> (treinamento do SPC): os dados são de "
                                           "mentira e não há custo."));
}

Conferencia conferir(const QString &caracteres)
{
    Conferencia c;
    // Nothing typed gives an empty text, so the label under the field stays blank and the document
    // is not valid.
    if (caracteres.isEmpty())
        return c;
    // Only a CNPJ has letters: with one, 11 characters are no CPF.
    bool letras = false;
    for (const QChar ch : caracteres)
        letras = letras || ch.isLetter();
    // For example, "12345678909" has no letters and 11 characters, so it is judged as a CPF. The
    // same length with a letter falls through to the count text at the end.
    if (caracteres.size() == 11 && !letras) {
        c.valido = Fmt::validarCpf(caracteres);
        c.texto = c.valido ? colorido(kVerde, QStringLiteral("CPF ") + ConsultaCredito::documentoFormatado(caracteres))
                           : colorido(kVermelho, QStringLiteral("Este CPF não existe (os dígitos não conferem)."));
        return c;
    }
    // Fourteen characters are always judged as a CNPJ, letters or not; the CNPJ validator itself
    // rejects letters in the last two places.
    if (caracteres.size() == 14) {
        c.valido = Fmt::validarCnpj(caracteres);
        c.texto = c.valido
                      ? colorido(kVerde, QStringLiteral("CNPJ ") + ConsultaCredito::documentoFormatado(caracteres))
                      : colorido(kVermelho, QStringLiteral("Este CNPJ não existe (os dígitos não conferem)."));
        return c;
    }
    // Any other length gets an uncoloured count with valido left false. For example, 5 characters
    // reads "5 números: ...".
    c.texto = QStringLiteral("%1 números: o CPF tem 11 e o CNPJ tem 14.").arg(caracteres.size());
    return c;
}

} // namespace ConsultarRegras
