/*
 * Library-wide helpers: the host's identity, held in one function-local static that configurar
 * replaces and programa reads, plus the texts for environment names, CPF and CNPJ formatting, and
 * the authorisation forms.
 */
#include "spc_consulta.h"


namespace ConsultaCredito {

namespace {
// Created on first use with Programa's defaults, which stay until configurar runs.
Programa &identidade()
{
    static Programa programa;
    return programa;
}
} // namespace

void configurar(const Programa &programa)
{
    identidade() = programa;
}

const Programa &programa()
{
    return identidade();
}

QString nomeDoAmbiente(const QString &ambiente)
{
    // Any value other than "producao" is named as training.
    if (ambiente == QLatin1String("producao"))
        return QStringLiteral("Produção (consultas de verdade, cobradas pela CDL)");
    return QStringLiteral("Treinamento (teste: dados de mentira, sem custo)");
}

QString documentoFormatado(const QString &documento)
{
    // 11 characters, "12345678901", give "123.456.789-01"; 14, "12345678000190", give
    // "12.345.678/0001-90"; any other length comes back unchanged.
    if (documento.size() == 11)
        return QStringLiteral("%1.%2.%3-%4")
            .arg(documento.mid(0, 3), documento.mid(3, 3), documento.mid(6, 3), documento.mid(9, 2));
    if (documento.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(documento.mid(0, 2), documento.mid(2, 3), documento.mid(5, 3), documento.mid(8, 4),
                 documento.mid(12, 2));
    return documento;
}

const QList<QPair<QString, QString>> &formasDeAutorizacao()
{
    static const QList<QPair<QString, QString>> formas = {
        {QStringLiteral("ficha"), QStringLiteral("Assinou a ficha cadastral / proposta")},
        {QStringLiteral("email"), QStringLiteral("Autorizou por e-mail")},
        {QStringLiteral("whatsapp"), QStringLiteral("Autorizou por WhatsApp")},
        {QStringLiteral("presencial"), QStringLiteral("Autorizou pessoalmente (por escrito)")},
        {QStringLiteral("outra"), QStringLiteral("Outra forma (descrever nas observações da pessoa)")},
    };
    return formas;
}

// Returns the label for a form key, or the key itself when it is unknown.
QString nomeDaForma(const QString &forma)
{
    for (const auto &par : formasDeAutorizacao()) {
        if (par.first == forma)
            return par.second;
    }
    return forma;
}

} // namespace ConsultaCredito
