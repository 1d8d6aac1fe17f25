/*
 * Tests the HTML credit report that ConsultaCredito::html builds from a parsed Resultado, a stored
 * Consulta and a display name, and how interpretar turns a raw bureau JSON reply into the
 * Resultado behind it. Helpers in the anonymous namespace build a minimal record and sections,
 * render with the record's own name, and rebuild exact table rows and banners, so slots can search
 * for literal HTML fragments. One slot compares a whole report with a golden file and writes the
 * obtained report to disk when they differ. The other slots each probe one rule: escaping, the
 * banner, the training notice, dates, authorization, totals, section grouping, unavailable bases
 * and the footer. cleanup restores the default identity after every slot, and main fixes the
 * process time zone before any test runs.
 */
#include "spc_consulta.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <functional>
#include <limits>
#include <map>
#include <time.h>

using ConsultaCredito::Consulta;
using ConsultaCredito::Programa;
using ConsultaCredito::Quadro;
using ConsultaCredito::Resultado;

namespace {

// Banner for a result without the restriction flag; kVermelho is its counterpart when the flag is
// set.
const QString kVerde = QStringLiteral(
    "<p style='font-size:16px'><span style='background:#2f9e44;color:white;padding:4px 10px'>&nbsp;SEM RESTRIÇÕES"
    "&nbsp;</span></p>");
const QString kVermelho = QStringLiteral(
    "<p style='font-size:16px'><span style='background:#d64545;color:white;padding:4px 10px'>&nbsp;COM RESTRIÇÕES"
    "&nbsp;</span></p>");
// Training notice that goes between the name line and the banner whenever the environment is not
// production.
const QString kTeste = QStringLiteral(
    "<p style='color:#b08900'><b>CONSULTA DE TESTE</b> (ambiente de treinamento do SPC: os dados são de "
    "mentira).</p>");

// An unreadable file yields an empty array, so the callers' isEmpty checks catch missing test data
// as well as empty files.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Minimal person record: CPF type and production environment, so no training notice, and no date,
// protocol or authorization, so those optional rows stay out.
Consulta registro()
{
    Consulta c;
    c.nome = QStringLiteral("Ana");
    c.documento = QStringLiteral("12345678909");
    c.tipo = QStringLiteral("F");
    c.ambiente = QStringLiteral("producao");
    return c;
}

// By default a section has no amount and is restrictive, so its heading is drawn in the red style
// unless the caller passes false.
Quadro quadro(const QString &titulo, int quantidade, double valor = 0, bool restritivo = true,
              const QStringList &linhas = {})
{
    Quadro q;
    q.titulo = titulo;
    q.quantidade = quantidade;
    q.valor = valor;
    q.restritivo = restritivo;
    q.linhas = linhas;
    return q;
}

// Rebuilds one identification row exactly as the report writes it, so a slot can match a whole
// label/value pair instead of a loose substring.
QString linhaDaTabela(const QString &rotulo, const QString &valor)
{
    return QStringLiteral("<tr><td><b>") + rotulo + QStringLiteral("</b></td><td>") + valor
        + QStringLiteral("</td></tr>");
}

// Renders with the record's own name as the display name, as most slots need.
QString html(const Resultado &r, const Consulta &c = registro())
{
    return ConsultaCredito::html(r, c, c.nome);
}

// Where two texts first part, with some context, for a readable failure.
QString diferenca(const QString &obtido, const QString &esperado)
{
    // i stops at the first differing index or at the shorter length. Each excerpt starts 60
    // characters before it and spans 160: with i = 200 it shows characters 140 to 299. qMax keeps
    // the start at 0 near the beginning.
    int i = 0;
    while (i < obtido.size() && i < esperado.size() && obtido.at(i) == esperado.at(i))
        ++i;
    return QStringLiteral("differ at %1:\n obtained: ...%2\n expected: ...%3")
        .arg(i)
        .arg(obtido.mid(qMax(0, i - 60), 160), esperado.mid(qMax(0, i - 60), 160));
}

} // namespace

class TestRelatorio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every slot, failed ones included, so an identity set by one slot never carries
    // into the next.
    void cleanup() { ConsultaCredito::configurar(Programa()); }

    // End-to-end check: a rich bureau reply in the training environment, with a display name
    // holding an ampersand and quotes, must render byte for byte as the golden file.
    void relatorioDeUmaRespostaRica()
    {
        Programa tarvela;
        tarvela.nome = QStringLiteral("Tarvela");
        tarvela.ondeConfigurar = QStringLiteral("Configurações → SPC Brasil");
        tarvela.deQuem = QStringLiteral("de quem consultou");
        ConsultaCredito::configurar(tarvela);

        // QFINDTESTDATA resolves the path against the source directory that main records with
        // QTEST_SET_MAIN_SOURCE_PATH.
        const QByteArray resposta = ler(QFINDTESTDATA("consulta_credito/dados/resposta_rica.json"));
        QVERIFY(!resposta.isEmpty());
        // The golden is kept one element per line for review; the report itself has no line breaks.
        const QString esperado = QString::fromUtf8(ler(QFINDTESTDATA("consulta_credito/dados/relatorio_rico.html"))).remove('\n');
        QVERIFY(!esperado.isEmpty());

        // A 200 reply must parse as ok; if not, mensagem becomes the failure text.
        const Resultado r = ConsultaCredito::interpretar(200, resposta);
        QVERIFY2(r.ok, qPrintable(r.mensagem));

        Consulta c;
        c.id = 41;
        c.nome = QStringLiteral("Maria A. Santos & \"Filha\"");
        c.documento = QStringLiteral("12345678909");
        c.tipo = QStringLiteral("F");
        c.produto = QStringLiteral("12");
        c.ambiente = QStringLiteral("treinamento");
        c.protocolo = QStringLiteral("não usado: a resposta traz o seu");
        c.restricao = true;
        c.autorizacaoData = QStringLiteral("2024-03-04");
        c.autorizacaoForma = QStringLiteral("whatsapp");
        c.usuario = QStringLiteral("caixa 2");
        c.consultadoEm = QStringLiteral("2024-03-05 11:07:30");

        const QString obtido = ConsultaCredito::html(r, c, c.nome);
        // On mismatch the obtained report is saved in the working directory for a side-by-side
        // diff, then the slot fails showing the first divergence.
        if (obtido != esperado) {
            QFile saida(QStringLiteral("relatorio_rico.obtido.html"));
            if (saida.open(QIODevice::WriteOnly))
                saida.write(obtido.toUtf8());
            QFAIL(qPrintable(diferenca(obtido, esperado)));
        }
    }

    // One row per place where outside text can reach the report. The row name is the key into the
    // map in escapa, so every row needs a matching entry there.
    void escapa_data()
    {
        QTest::addColumn<QString>("campo");
        for (const char *campo :
             {"nome exibido", "nome no SPC", "situação", "protocolo do SPC", "protocolo do registro", "usuário",
              "produto", "documento", "forma de autorização", "base fora do ar", "linha de ocorrência",
              "título com ocorrências", "título sem ocorrências", "deQuem"})
            QTest::newRow(campo) << QString::fromUtf8(campo);
    }
    void escapa()
    {
        QFETCH(QString, campo);
        // The raw text mixes tags, quotes and an existing entity. The expected form shows every
        // ampersand escaped again, so "&amp;" becomes "&amp;amp;" rather than being left as is.
        const QString bruto = QStringLiteral("Zé <b>\"&amp;\"</b> & Cia");
        const QString escapado = QStringLiteral("Zé &lt;b&gt;&quot;&amp;amp;&quot;&lt;/b&gt; &amp; Cia");

        Resultado r;
        r.ok = true;
        Consulta c = registro();
        QString nome = c.nome;
        // Each lambda puts the raw text into exactly one field. map::at throws for a row name with
        // no entry. The authorization row also sets a readable date because without one the row is
        // omitted. The zero-count title goes to the "Nada consta" list rather than to a heading.
        const std::map<QString, std::function<void()>> poe{
            {"nome exibido", [&] { nome = bruto; }},
            {"nome no SPC", [&] { r.nome = bruto; }},
            {"situação", [&] { r.situacao = bruto; }},
            {"protocolo do SPC", [&] { r.protocolo = bruto; }},
            {"protocolo do registro", [&] { c.protocolo = bruto; }},
            {"usuário", [&] { c.usuario = bruto; }},
            {"produto", [&] { c.produto = bruto; }},
            {"documento", [&] { c.documento = bruto; }},
            {"forma de autorização", [&] { c.autorizacaoData = "2024-01-02"; c.autorizacaoForma = bruto; }},
            {"base fora do ar", [&] { r.basesInoperantes << "CCF" << bruto; }},
            {"linha de ocorrência",
             [&] {
                 // Straight from the bureau's answer, as the report will get it.
                 r = ConsultaCredito::interpretar(
                     200, "{\"resultado\":{\"protocolo\":{},\"consumidor\":{},\"spc\":{\"detalheSpc\":"
                          "[{\"nomeAssociado\":\"Zé <b>\\\"&amp;\\\"</b> & Cia\"}]}}}");
             }},
            {"título com ocorrências", [&] { r.quadros << quadro(bruto, 1); }},
            {"título sem ocorrências", [&] { r.quadros << quadro(bruto, 0); }},
            {"deQuem",
             [&] {
                 // Only deQuem is set here, so the other identity fields are empty for this row
                 // until cleanup resets them.
                 Programa p;
                 p.deQuem = bruto;
                 ConsultaCredito::configurar(p);
             }},
        };
        // Applies the single mutation chosen by the current row before rendering.
        poe.at(campo)();
        const QString h = ConsultaCredito::html(r, c, nome);
        QVERIFY2(h.contains(escapado), qPrintable(h));
        // These two checks fail if any raw copy is left anywhere in the report, which the positive
        // match alone would miss.
        QVERIFY(!h.contains(QStringLiteral("<b>\"")));
        QVERIFY(!h.contains(QStringLiteral("& Cia")));
    }

    // A company record takes its name from consumidorPessoaJuridica.razaoSocial. The JSON escapes
    // are decoded by the parser, then the HTML escaping is applied to the decoded text.
    void nomeDoSpcVindoDaResposta()
    {
        const Resultado r = ConsultaCredito::interpretar(
            200, "{\"resultado\":{\"protocolo\":{},\"consumidor\":{\"consumidorPessoaJuridica\":"
                 "{\"razaoSocial\":\"A&B <Comércio> \\\"Ltda\\\"\"}}}}");
        QVERIFY(r.ok);
        Consulta c = registro();
        c.tipo = QStringLiteral("J");
        QVERIFY(html(r, c).contains(
            linhaDaTabela("Nome no SPC:", QStringLiteral("A&amp;B &lt;Comércio&gt; &quot;Ltda&quot;"))));
    }

    // The banner follows only the restriction flag: a restrictive section with two entries still
    // gets the green banner, and a flagged result with no sections gets the red one and no section
    // headings.
    void bandeiraSoPelaFlag()
    {
        Resultado r;
        r.ok = true;
        r.quadros << quadro(QStringLiteral("Registros no SPC (dívidas em atraso)"), 2, 0, true, {"contrato 1"});
        QString h = html(r);
        QVERIFY(h.contains(kVerde));
        QVERIFY(!h.contains(QStringLiteral("COM RESTRIÇÕES")));
        QVERIFY(h.contains(QStringLiteral(
            "<h3 style='color:#d64545;margin-bottom:2px'>Registros no SPC (dívidas em atraso): 2</h3>")));

        Resultado vazio;
        vazio.restricao = true;
        h = html(vazio);
        QVERIFY(h.contains(kVermelho));
        QVERIFY(!h.contains(QStringLiteral("SEM RESTRIÇÕES")));
        QVERIFY(!h.contains(QStringLiteral("<h3")));
    }

    // The notice appears unless the environment is exactly "producao", the same rule
    // nomeDoAmbiente applies, so "Producao" and empty both count as training.
    void paragrafoDeTreinamento_data()
    {
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<bool>("teste");
        QTest::newRow("producao") << "producao" << false;
        QTest::newRow("treinamento") << "treinamento" << true;
        QTest::newRow("Producao") << "Producao" << true;
        QTest::newRow("vazio") << "" << true;
    }
    void paragrafoDeTreinamento()
    {
        QFETCH(QString, ambiente);
        QFETCH(bool, teste);
        Consulta c = registro();
        c.ambiente = ambiente;
        const QString h = html(Resultado(), c);
        const QString linhaDoNome = QStringLiteral("<p style='margin-top:0'><b>Ana</b> · CPF 12345678909</p>");
        // Between the name line and the banner, nowhere else.
        QCOMPARE(h.contains(linhaDoNome + kTeste + kVerde), teste);
        QCOMPARE(h.contains(linhaDoNome + kVerde), !teste);
        QCOMPARE(h.count(QStringLiteral("CONSULTA DE TESTE")), teste ? 1 : 0);
    }

    // A valid response date wins over the record's timestamp and is shown in local time, 11h07
    // here. The record's text is used only when it parses as "yyyy-MM-dd HH:mm:ss" and is shown as
    // written, 14h07. Otherwise the row is left out.
    void consultadoEm_data()
    {
        QTest::addColumn<qint64>("data");
        QTest::addColumn<QString>("consultadoEm");
        QTest::addColumn<QString>("linha");
        // QTest rows need a value, so the smallest qint64 stands for "the response carried no
        // date".
        const qint64 nenhuma = std::numeric_limits<qint64>::min();
        QTest::newRow("do registro") << nenhuma << "2024-03-05 14:07:00" << "05/03/2024 às 14h07";
        // 2024-03-05 14:07:45 UTC is 11h07 in the fixed zone of this test.
        QTest::newRow("da resposta antes do registro") << Q_INT64_C(1709647665000) << "2024-03-05 14:07:00"
                                                       << "05/03/2024 às 11h07";
        QTest::newRow("da resposta sem registro") << Q_INT64_C(1709647665000) << "" << "05/03/2024 às 11h07";
        QTest::newRow("nenhum") << nenhuma << "" << "";
        QTest::newRow("registro ilegível") << nenhuma << "05/03/2024 14:07" << "";
        QTest::newRow("registro só com a data") << nenhuma << "2024-03-05" << "";
        QTest::newRow("registro com mês 13") << nenhuma << "2024-13-05 14:07:00" << "";
    }
    void consultadoEm()
    {
        QFETCH(qint64, data);
        QFETCH(QString, consultadoEm);
        QFETCH(QString, linha);
        Resultado r;
        if (data != std::numeric_limits<qint64>::min())
            r.data = QDateTime::fromMSecsSinceEpoch(data);
        Consulta c = registro();
        c.consultadoEm = consultadoEm;
        const QString h = html(r, c);
        if (linha.isEmpty())
            QVERIFY(!h.contains(QStringLiteral("Consultado em")));
        else
            QVERIFY2(h.contains(linhaDaTabela(QStringLiteral("Consultado em:"), linha)), qPrintable(h));
    }

    // Rows appear in a fixed order and each one only when its value is non-empty. The document
    // label and the situation label say CNPJ only when tipo is exactly "J".
    void identificacao()
    {
        Resultado r;
        r.nome = QStringLiteral("ACME LTDA");
        r.situacao = QStringLiteral("ATIVA");
        Consulta c = registro();
        c.tipo = QStringLiteral("J");
        c.documento = QStringLiteral("12ABC34501DE35");
        c.protocolo = QStringLiteral("555-1");
        c.usuario = QStringLiteral("gerente");
        c.produto = QStringLiteral("127");
        c.autorizacaoData = QStringLiteral("2024-02-29");
        c.autorizacaoForma = QStringLiteral("presencial");
        QString h = html(r, c);
        // Document exactly as stored, never masked.
        QVERIFY(h.contains(QStringLiteral("<p style='margin-top:0'><b>Ana</b> · CNPJ 12ABC34501DE35</p>")));
        QVERIFY(h.contains(QStringLiteral("<table cellspacing='0' cellpadding='3'>")
                           + linhaDaTabela("Nome no SPC:", "ACME LTDA") + linhaDaTabela("Situação do CNPJ:", "ATIVA")
                           + linhaDaTabela("Protocolo do SPC:", "555-1") + linhaDaTabela("Consultado por:", "gerente")
                           + linhaDaTabela("Produto:", "127")
                           + linhaDaTabela("Autorização da pessoa:",
                                           "29/02/2024 — Autorizou pessoalmente (por escrito)")
                           + QStringLiteral("</table>")));

        // The bureau's protocol wins over the record's; "j" is not a company.
        r.protocolo = QStringLiteral("777-2");
        c.tipo = QStringLiteral("j");
        h = html(r, c);
        QVERIFY(h.contains(linhaDaTabela("Protocolo do SPC:", "777-2")));
        QVERIFY(!h.contains(QStringLiteral("555-1")));
        QVERIFY(h.contains(linhaDaTabela("Situação do CPF:", "ATIVA")));
        QVERIFY(h.contains(QStringLiteral("<b>Ana</b> · CPF 12ABC34501DE35")));

        // Every row left out when empty.
        Consulta vazia;
        QVERIFY(ConsultaCredito::html(Resultado(), vazia, QString())
                    .contains(QStringLiteral("<p style='margin-top:0'><b></b> · CPF </p>")));
        QVERIFY(ConsultaCredito::html(Resultado(), vazia, QString())
                    .contains(QStringLiteral("<table cellspacing='0' cellpadding='3'></table>")));
    }

    // The row appears only when a date is stored. A readable ISO date becomes dd/MM/yyyy and an
    // unreadable one leaves the date part empty. The form goes through nomeDaForma, so unknown
    // keys show as typed.
    void autorizacao_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("forma");
        QTest::addColumn<QString>("valor");
        QTest::newRow("conhecida") << "2024-01-15" << "email" << "15/01/2024 — Autorizou por e-mail";
        QTest::newRow("forma desconhecida") << "2024-01-15" << "carta registrada" << "15/01/2024 — carta registrada";
        QTest::newRow("chave com maiúscula") << "2024-01-15" << "EMAIL" << "15/01/2024 — EMAIL";
        QTest::newRow("sem forma") << "2024-01-15" << "" << "15/01/2024 — ";
        QTest::newRow("data ilegível") << "15/01/2024" << "ficha" << " — Assinou a ficha cadastral / proposta";
        QTest::newRow("sem data") << "" << "ficha" << "";
    }
    void autorizacao()
    {
        QFETCH(QString, data);
        QFETCH(QString, forma);
        QFETCH(QString, valor);
        Consulta c = registro();
        c.autorizacaoData = data;
        c.autorizacaoForma = forma;
        const QString h = html(Resultado(), c);
        if (valor.isEmpty())
            QVERIFY(!h.contains(QStringLiteral("Autorização")));
        else
            QVERIFY2(h.contains(linhaDaTabela(QStringLiteral("Autorização da pessoa:"), valor)), qPrintable(h));
    }

    // 0.005 shows no total while 0.006 shows R$ 0,01; zero and negative amounts show the count
    // alone.
    void total_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("cabecalho");
        QTest::newRow("0.005") << 0.005 << "Protestos em cartório: 2";
        QTest::newRow("0.006") << 0.006 << "Protestos em cartório: 2 · total R$ 0,01";
        QTest::newRow("zero") << 0.0 << "Protestos em cartório: 2";
        QTest::newRow("negativo") << -50.0 << "Protestos em cartório: 2";
        QTest::newRow("milhares") << 1234567.891 << "Protestos em cartório: 2 · total R$ 1.234.567,89";
    }
    void total()
    {
        QFETCH(double, valor);
        QFETCH(QString, cabecalho);
        Resultado r;
        r.quadros << quadro(QStringLiteral("Protestos em cartório"), 2, valor);
        QVERIFY(html(r).contains(QStringLiteral("<h3 style='color:#d64545;margin-bottom:2px'>") + cabecalho
                                 + QStringLiteral("</h3>")));
    }

    // Sections with entries keep their order, red when restrictive and grey otherwise, each with
    // its escaped lines as a list. Zero-count sections are gathered at the end under a green "Nada
    // consta" heading, joined by " · ".
    void quadros()
    {
        Resultado r;
        r.quadros << quadro("Registros no SPC (dívidas em atraso)", 0)
                  << quadro("Protestos em cartório", 3, 0, true, {"a < b", "R$ 5 & \"x\""})
                  << quadro("Cheques devolvidos a lojistas", 4)
                  << quadro("Ações judiciais", 0)
                  << quadro("Consultas feitas por outras empresas (últimos 90 dias)", 1, 0, false, {"consultado"});
        const QString h = html(r);
        const QString rodape = QStringLiteral("<p style='font-size:10px;color:#808080'>");
        // Adding 8, the length of "</table>", starts the slice just after the identification
        // table; the footer marks its end.
        const QString corpo = h.mid(h.indexOf(QStringLiteral("</table>")) + 8);
        QCOMPARE(corpo.left(corpo.indexOf(rodape)),
                 QStringLiteral("<h3 style='color:#d64545;margin-bottom:2px'>Protestos em cartório: 3</h3>"
                                "<ul style='margin-top:0'><li>a &lt; b</li><li>R$ 5 &amp; &quot;x&quot;</li></ul>"
                                // A count without lines: the heading alone.
                                "<h3 style='color:#d64545;margin-bottom:2px'>Cheques devolvidos a lojistas: 4</h3>"
                                "<h3 style='color:#808080;margin-bottom:2px'>Consultas feitas por outras empresas "
                                "(últimos 90 dias): 1</h3><ul style='margin-top:0'><li>consultado</li></ul>"
                                "<h3 style='color:#2f9e44;margin-bottom:2px'>Nada consta</h3>"
                                "<p style='margin-top:0'>Registros no SPC (dívidas em atraso) · Ações judiciais</p>"));

        // No section with quantity 0: no "Nada consta" block at all.
        r.quadros.removeAt(3);
        // Index 3 went first, so removing 0 now does not shift it; both zero-count sections are
        // gone.
        r.quadros.removeAt(0);
        QVERIFY(!html(r).contains(QStringLiteral("Nada consta")));
    }

    // Keys missing from the reply produce no section anywhere, while "ccf": null still yields a
    // zero-count section listed under "Nada consta". A spc detail entry renders as "contrato"
    // followed by its number.
    void secoesAusentesEmLugarNenhum()
    {
        const Resultado r = ConsultaCredito::interpretar(
            200, "{\"resultado\":{\"protocolo\":{},\"consumidor\":{},\"ccf\":null,"
                 "\"spc\":{\"resumo\":{\"quantidadeTotal\":1},\"detalheSpc\":[{\"contrato\":\"9\"}]}}}");
        QVERIFY(r.ok);
        const QString h = html(r);
        QVERIFY(h.contains(QStringLiteral("Registros no SPC (dívidas em atraso): 1</h3><ul style='margin-top:0'>"
                                          "<li>contrato 9</li></ul>")));
        QVERIFY(h.contains(QStringLiteral("Nada consta</h3><p style='margin-top:0'>Cheques sem fundo (CCF do Banco "
                                          "Central)</p>")));
        // Fragments of every other section title, none of which may appear.
        for (const char *titulo :
             {"Pendências financeiras", "Restrições de instituições", "Protestos", "Ações judiciais",
              "Poder Judiciário", "lojistas", "varejo", "antes do CCF", "base CCF", "Cheques sustados",
              "empresas falidas", "Alertas de documento", "Consultas feitas"})
            QVERIFY2(!h.contains(QString::fromUtf8(titulo)), titulo);
    }

    // The footer ends the report and names its user through the configured deQuem, which defaults
    // to the real-estate agency.
    void rodape()
    {
        const QString padrao = QStringLiteral(
            "<p style='font-size:10px;color:#808080'>Informação do SPC Brasil, de uso exclusivo da imobiliária para "
            "análise de crédito, com a autorização da pessoa consultada (LGPD). Não compartilhe.</p>");
        QVERIFY(html(Resultado()).endsWith(padrao));

        Programa p;
        p.deQuem = QStringLiteral("de quem consultou");
        ConsultaCredito::configurar(p);
        QVERIFY(html(Resultado()).endsWith(QStringLiteral(
            "<p style='font-size:10px;color:#808080'>Informação do SPC Brasil, de uso exclusivo de quem consultou "
            "para análise de crédito, com a autorização da pessoa consultada (LGPD). Não compartilhe.</p>")));
    }

    // The warning follows the identification table directly, joins the base names with "; " in
    // their given order, and is absent when the list is empty.
    void basesForaDoAr()
    {
        Resultado r;
        r.basesInoperantes << QStringLiteral("PROTESTO NACIONAL") << QStringLiteral("CCF");
        QVERIFY(html(r).contains(QStringLiteral(
            "</table><p style='color:#b08900'><b>Atenção:</b> bases fora do ar no momento da consulta: PROTESTO "
            "NACIONAL; CCF. O resultado pode estar incompleto.</p>")));
        QVERIFY(!html(Resultado()).contains(QStringLiteral("Atenção")));
    }
};

int main(int argc, char **argv)
{
    // A fixed zone (UTC-3, no daylight saving) that needs no time-zone database.
    qputenv("TZ", "BRT3");
    // tzset makes the C runtime pick up the new TZ before any local-time conversion happens.
    tzset();
    // main is written by hand instead of with a QTEST macro so the zone is fixed before the
    // application and the tests start.
    QCoreApplication app(argc, argv);
    TestRelatorio teste;
    // Records this file's directory so QFINDTESTDATA can find the data files under it.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "test_relatorio.moc"
