/*
 * Renders a finished consultation as an HTML fragment. It contains a heading with name and
 * document, a test-environment warning, a coloured verdict, a details table, a warning about
 * unavailable bases, one heading per section with entries, and a closing usage notice. Every value
 * from the answer or the stored record passes through esc before insertion; fixed markup and the
 * text from dinheiro are inserted as they are.
 */
#include "spc_consulta.h"
#include "spc_interno.h"

namespace ConsultaCredito {

namespace {

// Used for both the bureau's timestamp and the stored one; 14:05 shows as "14h05".
const QString kFormatoExibicao = QStringLiteral("dd/MM/yyyy 'às' HH'h'mm");

QString esc(const QString &texto)
{
    return texto.toHtmlEscaped();
}

// An empty value drops the whole row, so a missing field leaves no blank line in the table.
QString linhaDaTabela(const QString &rotulo, const QString &valor)
{
    if (valor.isEmpty())
        return QString();
    return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(rotulo, esc(valor));
}

// Prefers the bureau's own timestamp, then the stored consultadoEm text read as yyyy-MM-dd
// HH:mm:ss; when both fail the result is empty and the row is dropped.
QString consultadoEm(const Resultado &r, const Consulta &c)
{
    if (r.data.isValid())
        return r.data.toString(kFormatoExibicao);
    const QDateTime registro = QDateTime::fromString(c.consultadoEm, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return registro.isValid() ? registro.toString(kFormatoExibicao) : QString();
}

// No authorization date means no row at all; a date that does not parse still yields the dash and
// the name of the form.
QString autorizacao(const Consulta &c)
{
    if (c.autorizacaoData.isEmpty())
        return QString();
    const QDate data = QDate::fromString(c.autorizacaoData, QStringLiteral("yyyy-MM-dd"));
    const QString dia = data.isValid() ? data.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    return dia + QStringLiteral(" — ") + nomeDaForma(c.autorizacaoForma);
}

} // namespace

QString html(const Resultado &resultado, const Consulta &consulta, const QString &nome)
{
    // Only tipo exactly "J" is treated as a company; anything else is labelled CPF.
    const bool cnpj = consulta.tipo == QLatin1String("J");
    QString h;
    h.reserve(4096);
    h += QStringLiteral("<h2 style='margin-bottom:2px'>Consulta de crédito — SPC Brasil</h2>");
    h += QStringLiteral("<p style='margin-top:0'><b>%1</b> · %2 %3</p>")
             .arg(esc(nome), cnpj ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), esc(consulta.documento));
    // Any environment other than exactly "producao" is flagged as a test, matching origemDe's
    // choice of origin for the same key.
    if (consulta.ambiente != QLatin1String("producao"))
        h += QStringLiteral("<p style='color:#b08900'><b>CONSULTA DE TESTE</b> (ambiente de treinamento do SPC: os "
                            "dados são de mentira).</p>");
    h += QStringLiteral("<p style='font-size:16px'><span style='background:%1;color:white;padding:4px 10px'>&nbsp;%2"
                        "&nbsp;</span></p>")
             .arg(resultado.restricao ? QStringLiteral("#d64545") : QStringLiteral("#2f9e44"),
                  resultado.restricao ? QStringLiteral("COM RESTRIÇÕES") : QStringLiteral("SEM RESTRIÇÕES"));

    h += QStringLiteral("<table cellspacing='0' cellpadding='3'>");
    h += linhaDaTabela(QStringLiteral("Nome no SPC:"), resultado.nome);
    h += linhaDaTabela(cnpj ? QStringLiteral("Situação do CNPJ:") : QStringLiteral("Situação do CPF:"),
                       resultado.situacao);
    h += linhaDaTabela(QStringLiteral("Protocolo do SPC:"),
                       resultado.protocolo.isEmpty() ? consulta.protocolo : resultado.protocolo);
    h += linhaDaTabela(QStringLiteral("Consultado em:"), consultadoEm(resultado, consulta));
    h += linhaDaTabela(QStringLiteral("Consultado por:"), consulta.usuario);
    h += linhaDaTabela(QStringLiteral("Produto:"), consulta.produto);
    h += linhaDaTabela(QStringLiteral("Autorização da pessoa:"), autorizacao(consulta));
    h += QStringLiteral("</table>");

    if (!resultado.basesInoperantes.isEmpty()) {
        QStringList bases;
        for (const QString &b : resultado.basesInoperantes)
            bases << esc(b);
        h += QStringLiteral("<p style='color:#b08900'><b>Atenção:</b> bases fora do ar no momento da consulta: ")
            + bases.join(QStringLiteral("; ")) + QStringLiteral(". O resultado pode estar incompleto.</p>");
    }

    // Sections with a zero count are gathered into one "Nada consta" line instead of getting their
    // own heading.
    QStringList nadaConsta;
    for (const Quadro &q : resultado.quadros) {
        if (q.quantidade == 0) {
            nadaConsta << esc(q.titulo);
            continue;
        }
        QString cabecalho = esc(q.titulo) + QStringLiteral(": ") + QString::number(q.quantidade);
        // Skips totals under half a cent, which would print as R$ 0,00.
        if (q.valor > 0.005)
            cabecalho += QStringLiteral(" · total ") + Interno::dinheiro(q.valor);
        h += QStringLiteral("<h3 style='color:%1;margin-bottom:2px'>%2</h3>")
                 .arg(q.restritivo ? QStringLiteral("#d64545") : QStringLiteral("#808080"), cabecalho);
        if (!q.linhas.isEmpty()) {
            h += QStringLiteral("<ul style='margin-top:0'>");
            for (const QString &linha : q.linhas)
                h += QStringLiteral("<li>") + esc(linha) + QStringLiteral("</li>");
            h += QStringLiteral("</ul>");
        }
    }
    if (!nadaConsta.isEmpty())
        h += QStringLiteral("<h3 style='color:#2f9e44;margin-bottom:2px'>Nada consta</h3><p style='margin-top:0'>")
            + nadaConsta.join(QStringLiteral(" · ")) + QStringLiteral("</p>");

    h += QStringLiteral("<p style='font-size:10px;color:#808080'>Informação do SPC Brasil, de uso exclusivo ")
        + esc(programa().deQuem)
        + QStringLiteral(" para análise de crédito, com a autorização da pessoa consultada (LGPD). Não "
                         "compartilhe.</p>");
    return h;
}

} // namespace ConsultaCredito
