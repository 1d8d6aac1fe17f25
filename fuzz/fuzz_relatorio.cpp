// The report built from what interpretation returns, with record fields taken from the input too.
#include "fuzz_comum.h"

#include "spc_consulta.h"

#include <QList>
#include <QRegularExpression>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QByteArray tudo = Fuzz::bytes(dados, tamanho);
    // Up to the first NUL: the record's texts, separated by "|"; the rest is the stored answer.
    const qsizetype nul = tudo.indexOf('\0');
    const QByteArray cabeca = nul < 0 ? QByteArray() : tudo.left(nul);
    const QByteArray resposta = nul < 0 ? tudo : tudo.mid(nul + 1);
    const QList<QByteArray> campos = cabeca.split('|');
    auto campo = [&](int i) { return QString::fromUtf8(campos.value(i)); };

    ConsultaCredito::Consulta c;
    c.id = 1;
    c.nome = campo(0);
    c.documento = campo(1);
    c.tipo = campo(2);
    c.produto = campo(3);
    c.ambiente = campo(4);
    c.protocolo = campo(5);
    c.autorizacaoData = campo(6);
    c.autorizacaoForma = campo(7);
    c.usuario = campo(8);
    c.consultadoEm = campo(9);

    const ConsultaCredito::Resultado r = ConsultaCredito::interpretar(200, resposta);
    const QString html = ConsultaCredito::html(r, c, c.nome);

    FUZZ_EXIGIR(html.startsWith(QStringLiteral("<h2 style='margin-bottom:2px'>Consulta de crédito — SPC Brasil</h2>")));
    FUZZ_EXIGIR(html.endsWith(QStringLiteral("Não compartilhe.</p>")));
    // Whatever the record holds goes in escaped, never as markup.
    if (!c.nome.isEmpty())
        FUZZ_EXIGIR(html.contains(QStringLiteral("<b>") + c.nome.toHtmlEscaped() + QStringLiteral("</b>")));
    // Every "<" opens one of the report's own tags: nothing from the answer or the record became markup.
    static const QRegularExpression nossas(QStringLiteral("<(/?)(h2|h3|p|b|span|table|tr|td|ul|li)[ >]"));
    FUZZ_EXIGIR(html.count(QLatin1Char('<')) == html.count(nossas));
    return 0;
}
