/*
 * Checks how ConsultaCredito::interpretar turns an HTTP status and a response body into a
 * Resultado. The outcome is either a credit result (protocol, consumer, restriction flag, date,
 * inoperative bases and an ordered list of Quadro sections) or a failure whose only filled field
 * is a message for the user. The anonymous-namespace helpers rebuild the expected message texts
 * and small JSON bodies, so each data-driven slot compares whole strings. Most success rows go
 * through credito, which always passes status 200. main pins the process time zone before QTest
 * runs, because every date row depends on it.
 */
#include "spc_consulta.h"

#include <QCoreApplication>
#include <QTest>

#include <time.h>

using ConsultaCredito::Quadro;
using ConsultaCredito::Resultado;
using ConsultaCredito::interpretar;

namespace {

// The bureau's own texts, as the user must read them.
const QString kBloqueado = QStringLiteral(
    "O operador está BLOQUEADO no SPC. Em geral é por tentativas com a senha errada (por exemplo, a senha do site no "
    "lugar da senha de WebService). Peça à CDL para desbloquear o operador e, se ainda não tem, para criar a senha de "
    "WebService. Não tente de novo antes disso.");
const QString kSenhaInvalida = QStringLiteral(
    "O código do operador ou a senha de WebService não conferem. Lembre: a senha de WebService é diferente da senha "
    "do site do SPC (peça à CDL, se ainda não tem).");
// Only the opening of the message: produtoSemAcesso appends the configured location and the
// closing "):", so the location lands inside the parentheses.
const QString kProdutoSemAcesso =
    QStringLiteral("Este operador não tem acesso ao produto configurado. Confira o código do produto com a CDL (");
const QString kDispositivo = QStringLiteral(
    "Este operador não tem acesso pelo WebService. Peça à CDL para liberar o acesso por WebService.");
const QString kNaoExiste = QStringLiteral(
    "O operador não tem acesso ao SPC ou não existe neste ambiente. Confira o código e o ambiente (teste ou produção) "
    "nas Configurações; o operador de teste é diferente do de produção.");
// Expected for status 0 whatever the body holds: an empty body, an error JSON, a valid result or
// plain text.
const QString kSemConexao = QStringLiteral("Sem conexão com o SPC. Confira a internet e tente de novo.");
// The location the product message names while no host Programa has been configured;
// ondeConfigurarDoHost checks both this default and a configured one.
const QString kOndePadrao = QStringLiteral("Configurações → Consulta de crédito");

// Builds the full product-access text; callers pass a location only when a host Programa has set
// one.
QString produtoSemAcesso(const QString &onde = kOndePadrao)
{
    return kProdutoSemAcesso + onde + QStringLiteral(").");
}

// Shape expected whenever a word rule matches: the friendly text, a blank line, then the bureau's
// raw message in quotes after trimming.
QString composta(const QString &amigavel, const QString &bruta)
{
    return amigavel + QStringLiteral("\n\n(O SPC respondeu: \"") + bruta + QStringLiteral("\")");
}

// Expected for 401 and 403 when the body has no message or its message matches no word rule, even
// if the body is a valid credit result.
QString recusou(int status)
{
    return QStringLiteral("O SPC recusou o acesso (código ") + QString::number(status)
        + QStringLiteral("): o código do operador ou a senha de WebService não conferem, ou o operador não tem acesso "
                         "por WebService. A senha de WebService é diferente da senha do site; peça à CDL, se ainda não "
                         "tem.");
}

// Concatenated, not arg()-filled, so a "%1" inside the bureau's text stays what the user must see.
QString respondeu(const QString &bruta, int status)
{
    // Shape expected when a message was found but no word rule matched, e.g. "Erro interno" at 500
    // gives "O SPC respondeu: Erro interno (código 500).".
    return QStringLiteral("O SPC respondeu: ") + bruta + QStringLiteral(" (código ") + QString::number(status)
        + QStringLiteral(").");
}

// Expected when a 200 body holds no recognizable result, and for statuses outside the handled
// bands such as 201, 204, 302, 399, or 404 with nothing to read.
QString inesperado(int status)
{
    return QStringLiteral("O SPC não respondeu como esperado (código ") + QString::number(status)
        + QStringLiteral(").");
}

// Expected for 5xx statuses when no usable message is found: an empty body, HTML, over-long text,
// or JSON without a message key.
QString foraDoAr(int status)
{
    return QStringLiteral("O SPC está fora do ar ou com problema (código ") + QString::number(status)
        + QStringLiteral("). Tente de novo em alguns minutos.");
}

// The message bytes are inserted without escaping, so rows pass JSON escapes such as \n literally
// and the parser decodes them.
QByteArray erroJson(const QByteArray &mensagem)
{
    return "{\"result\":{\"error\":true,\"message\":\"" + mensagem + "\"}}";
}

// A result object holding only the given members (sections and the like).
QByteArray resultadoCom(const QByteArray &membros)
{
    // Gives every body the protocol and consumer members so it is accepted as a result; with empty
    // membros no comma is added, and the object stays valid JSON.
    return "{\"resultado\":{\"protocolo\":{\"protocoloFormatado\":\"1\"},\"consumidor\":{}"
        + (membros.isEmpty() ? QByteArray() : "," + membros) + "}}";
}

Resultado credito(const QByteArray &json)
{
    // Status 200 is the only one under which a body is read as a credit result (see "201 com
    // resultado").
    const Resultado r = interpretar(200, json);
    // Logs the failure text so a later mismatch shows why no result was found, instead of only
    // empty fields.
    if (!r.ok)
        qWarning("no credit result; message: %s", qPrintable(r.mensagem));
    return r;
}

// The lines of one occurrence placed in the "spc" section.
QString linhaDe(const QByteArray &ocorrencia)
{
    // Wraps the occurrence as the single element of detalheSpc inside the "spc" section, whose
    // title and line rules the other slots check.
    const Resultado r = credito(resultadoCom("\"spc\":{\"detalheSpc\":[" + ocorrencia + "]}"));
    // A sentinel makes an unexpected shape fail the comparison instead of calling first() on an
    // empty list; value(0) yields an empty string when the occurrence produced no line.
    if (r.quadros.size() != 1 || r.quadros.first().linhas.size() > 1)
        return QStringLiteral("<quadro inesperado>");
    return r.quadros.first().linhas.value(0);
}

// Elements carry contratos C0 to C(quantas-1), so each renders as "contrato Ci" and truncation
// points are easy to read.
QByteArray ocorrencias(int quantas)
{
    QByteArrayList lista;
    for (int i = 0; i < quantas; ++i)
        lista << "{\"contrato\":\"C" + QByteArray::number(i) + "\"}";
    return "[" + lista.join(',') + "]";
}

// Collects section titles in the order interpretar produced them, so one comparison checks both
// presence and order.
QStringList titulos(const Resultado &r)
{
    QStringList t;
    for (const Quadro &q : r.quadros)
        t << q.titulo;
    return t;
}

} // namespace

// Data-driven Qt test slots, each pairing a _data table with a slot that runs interpretar and
// compares the outcome field by field.
class TestInterpretacao : public QObject
{
    Q_OBJECT

    // A failure fills the message only: nothing of the answer leaks into the other fields.
    static void verificarFalha(const Resultado &r)
    {
        QVERIFY(!r.ok);
        QVERIFY(!r.restricao);
        QVERIFY(r.protocolo.isEmpty());
        // A default QDateTime is invalid, so this proves no date leaked from the body.
        QVERIFY(!r.data.isValid());
        QVERIFY(r.nome.isEmpty());
        QVERIFY(r.documento.isEmpty());
        QVERIFY(r.situacao.isEmpty());
        QVERIFY(r.basesInoperantes.isEmpty());
        QVERIFY(r.quadros.isEmpty());
    }

private Q_SLOTS:
    // Where a result object may sit in the JSON and which shapes are rejected; every rejected row
    // must report inesperado(200).
    void achaOResultado_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("protocolo");

        const QByteArray direto = "{\"protocolo\":{\"protocoloFormatado\":\"P-1\"},\"consumidor\":{}}";
        QTest::newRow("na raiz") << direto << true << "P-1";
        QTest::newRow("sob resultado") << "{\"resultado\":" + direto + "}" << true << "P-1";
        QTest::newRow("embrulhado como o SPC manda")
            << "{\"result\":{\"return_object\":{\"resultado\":" + direto + "}}}" << true << "P-1";
        QTest::newRow("fundo sem a chave resultado") << "{\"a\":{\"b\":{\"c\":" + direto + "}}}" << true << "P-1";
        // An object under a "resultado" key is accepted even without protocol or consumer; the
        // protocol then comes out empty.
        QTest::newRow("resultado sem protocolo") << QByteArray("{\"x\":{\"resultado\":{\"restricao\":true}}}") << true
                                                << "";
        // Members are visited in ascending key order.
        QTest::newRow("ordem das chaves: a antes de resultado")
            << QByteArray("{\"resultado\":{\"protocolo\":{\"protocoloFormatado\":\"R\"}},"
                          "\"a\":{\"resultado\":{\"protocolo\":{\"protocoloFormatado\":\"A\"}}}}")
            << true << "A";
        QTest::newRow("ordem das chaves: resultado antes de z")
            << QByteArray("{\"z\":{\"resultado\":{\"protocolo\":{\"protocoloFormatado\":\"Z\"}}},"
                          "\"resultado\":{\"protocolo\":{\"protocoloFormatado\":\"R\"}}}")
            << true << "R";
        // A "resultado" whose value is a string does not stop the search; it continues with the
        // later key "z".
        QTest::newRow("resultado que não é objeto é pulado")
            << QByteArray("{\"resultado\":\"nada\","
                          "\"z\":{\"resultado\":{\"protocolo\":{\"protocoloFormatado\":\"Z\"}}}}")
            << true << "Z";
        // Under another key, a protocol alone is not enough to accept the object as a result.
        QTest::newRow("protocolo sem consumidor não basta")
            << QByteArray("{\"dados\":{\"protocolo\":{\"protocoloFormatado\":\"P\"}}}") << false << "";
        QTest::newRow("resultado vazio") << QByteArray("{\"resultado\":{}}") << false << "";
        // An array at the root is not searched, even though its element would be accepted at the
        // root.
        QTest::newRow("raiz que é lista") << "[" + direto + "]" << false << "";
        QTest::newRow("não é JSON") << QByteArray("resultado") << false << "";
    }
    void achaOResultado()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QString, protocolo);
        const Resultado r = interpretar(200, json);
        QCOMPARE(r.ok, ok);
        if (ok) {
            QCOMPARE(r.protocolo, protocolo);
            QVERIFY(r.mensagem.isEmpty());
        } else {
            verificarFalha(r);
            QCOMPARE(r.mensagem, inesperado(200));
        }
    }

    // Protocol text comes from protocoloFormatado when non-empty, otherwise from numero and digito
    // joined with "-".
    void protocolo_data()
    {
        QTest::addColumn<QByteArray>("protocolo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("formatado") << QByteArray("{\"protocoloFormatado\":\"000.123.456-7\",\"numero\":9}")
                                   << "000.123.456-7";
        QTest::newRow("numero e digito") << QByteArray("{\"numero\":123,\"digito\":4}") << "123-4";
        QTest::newRow("formatado vazio") << QByteArray("{\"protocoloFormatado\":\"\",\"numero\":123,\"digito\":4}")
                                         << "123-4";
        // The fraction is dropped and the integer part keeps all 11 digits, beyond a 32-bit int:
        // 98765432101.9 and 0 give "98765432101-0".
        QTest::newRow("numero grande com fração")
            << QByteArray("{\"numero\":98765432101.9,\"digito\":0}") << "98765432101-0";
        // Without numero the protocol stays empty even though digito is present.
        QTest::newRow("sem numero") << QByteArray("{\"digito\":4}") << "";
        QTest::newRow("não é objeto") << QByteArray("\"123-4\"") << "";
    }
    void protocolo()
    {
        QFETCH(QByteArray, protocolo);
        QFETCH(QString, esperado);
        const Resultado r = credito("{\"resultado\":{\"protocolo\":" + protocolo + ",\"consumidor\":{}}}");
        QVERIFY(r.ok);
        QCOMPARE(r.protocolo, esperado);
    }

    // Name, document and situation for a person or a company, with the value shapes the bureau may
    // send for each.
    void consumidor_data()
    {
        QTest::addColumn<QByteArray>("consumidor");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("situacao");

        QTest::newRow("pessoa")
            << QByteArray("{\"consumidorPessoaFisica\":{\"nome\":\"JOSE DA SILVA\",\"cpf\":\"12345678909\","
                          "\"situacaoCpf\":\"REGULAR\"}}")
            << "JOSE DA SILVA" << "12345678909" << "REGULAR";
        // A numeric cpf becomes its digits; a situation object gives its descricao trimmed of the
        // surrounding spaces.
        QTest::newRow("cpf como número, situação como objeto")
            << QByteArray("{\"consumidorPessoaFisica\":{\"nome\":\"ANA\",\"cpf\":1234567890,"
                          "\"situacaoCpf\":{\"descricao\":\" REGULAR \",\"codigo\":0}}}")
            << "ANA" << "1234567890" << "REGULAR";
        // An empty descricao falls back to descricaoSituacao; a cpf object yields its numero
        // member.
        QTest::newRow("cpf como objeto, situação por descricaoSituacao")
            << QByteArray("{\"consumidorPessoaFisica\":{\"nome\":\"ANA\",\"cpf\":{\"numero\":\"12345678909\"},"
                          "\"situacaoCpf\":{\"descricao\":\"\",\"descricaoSituacao\":\"PENDENTE DE REGULARIZACAO\"}}}")
            << "ANA" << "12345678909" << "PENDENTE DE REGULARIZACAO";
        // The situation text may sit one object deeper, under nome.
        QTest::newRow("situação aninhada")
            << QByteArray("{\"consumidorPessoaFisica\":{\"situacaoCpf\":{\"nome\":{\"descricao\":\"SUSPENSA\"}}}}")
            << "" << "" << "SUSPENSA";
        // A name that is an object yields nothing, unlike the situation, which is searched inside
        // objects.
        QTest::newRow("nome que não é texto")
            << QByteArray("{\"consumidorPessoaFisica\":{\"nome\":{\"descricao\":\"X\"},\"cpf\":\"1\"}}") << ""
            << "1" << "";
        QTest::newRow("empresa")
            << QByteArray("{\"consumidorPessoaJuridica\":{\"razaoSocial\":\"ACME COMERCIO LTDA\","
                          "\"nomeComercial\":\"ACME\",\"cnpj\":\"12345678000195\",\"situacaoCnpj\":\"ATIVA\"}}")
            << "ACME COMERCIO LTDA" << "12345678000195" << "ATIVA";
        // An empty razaoSocial falls back to nomeComercial; a 14-digit numeric cnpj is printed in
        // full.
        QTest::newRow("empresa sem razão social")
            << QByteArray("{\"consumidorPessoaJuridica\":{\"razaoSocial\":\"\",\"nomeComercial\":\"ACME\","
                          "\"cnpj\":12345678000195,\"situacaoCnpj\":{\"descricaoSituacao\":\"ATIVA\"}}}")
            << "ACME" << "12345678000195" << "ATIVA";
        QTest::newRow("empresa só com nome comercial")
            << QByteArray("{\"consumidorPessoaJuridica\":{\"nomeComercial\":\"ACME\"}}") << "ACME" << "" << "";
        // The person member wins although the company key sorts first in the object.
        QTest::newRow("pessoa vem antes da empresa")
            << QByteArray("{\"consumidorPessoaJuridica\":{\"razaoSocial\":\"ACME\"},"
                          "\"consumidorPessoaFisica\":{\"nome\":\"ANA\"}}")
            << "ANA" << "" << "";
        QTest::newRow("sem consumidor conhecido") << QByteArray("{\"outro\":{\"nome\":\"X\"}}") << "" << "" << "";
    }
    void consumidor()
    {
        QFETCH(QByteArray, consumidor);
        QFETCH(QString, nome);
        QFETCH(QString, documento);
        QFETCH(QString, situacao);
        // An empty protocol object still counts as a protocol member, so the result is accepted
        // with an empty protocol.
        const Resultado r = credito("{\"resultado\":{\"protocolo\":{},\"consumidor\":" + consumidor + "}}");
        QVERIFY(r.ok);
        QCOMPARE(r.nome, nome);
        QCOMPARE(r.documento, documento);
        QCOMPARE(r.situacao, situacao);
    }

    // Only a JSON true sets restricao; the text "true", the number 1 and absence all leave it
    // false.
    void restricao_data()
    {
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<bool>("restricao");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("texto") << QByteArray("\"true\"") << false;
        QTest::newRow("número") << QByteArray("1") << false;
        QTest::newRow("ausente") << QByteArray() << false;
    }
    void restricao()
    {
        QFETCH(QByteArray, valor);
        QFETCH(bool, restricao);
        // The sections list occurrences, but the verdict is the bureau's flag only.
        const QByteArray secao = "\"spc\":{\"resumo\":{\"quantidadeTotal\":2},\"detalheSpc\":[{\"contrato\":\"1\"}]}";
        // With no valor the restricao member is left out entirely rather than written as null.
        const Resultado r = credito(resultadoCom(valor.isEmpty() ? secao : "\"restricao\":" + valor + "," + secao));
        QVERIFY(r.ok);
        QCOMPARE(r.restricao, restricao);
        QCOMPARE(r.quadros.size(), 1);
        // The count 2 comes from resumo.quantidadeTotal although the list holds one occurrence.
        QCOMPARE(r.quadros.first().quantidade, 2);
    }

    // The consultation date must be an epoch-milliseconds number; it is exposed in local time.
    void dataDaConsulta()
    {
        // 2024-03-05 14:07:00 UTC, 11:07 in the fixed zone of this test.
        Resultado r = credito(resultadoCom("\"data\":1709647620000"));
        QVERIFY(r.data.isValid());
        QCOMPARE(r.data, QDateTime::fromMSecsSinceEpoch(1709647620000LL));
        QCOMPARE(r.data.timeSpec(), Qt::LocalTime);
        QCOMPARE(r.data.toString(QStringLiteral("dd/MM/yyyy HH:mm")), QStringLiteral("05/03/2024 11:07"));

        // ISO text, null and absence all leave the date invalid, unlike occurrence dates, which
        // also accept text.
        QVERIFY(!credito(resultadoCom("\"data\":\"2024-03-05T14:07:00\"")).data.isValid());
        QVERIFY(!credito(resultadoCom("\"data\":null")).data.isValid());
        QVERIFY(!credito(resultadoCom(QByteArray())).data.isValid());
    }

    // Strings, descricao of objects and numbers become entries; blank strings and null are
    // dropped; mensagemBaseExterna entries follow the baseInoperante ones.
    void basesInoperantes()
    {
        const Resultado r = credito(resultadoCom(
            "\"mensagemBaseExterna\":[\"Base externa X indisponível\"],"
            "\"baseInoperante\":[\"PROTESTO NACIONAL\",{\"descricao\":\"CCF\"},\"  \",null,7]"));
        QCOMPARE(r.basesInoperantes,
                 (QStringList{"PROTESTO NACIONAL", "CCF", "7", "Base externa X indisponível"}));

        // A baseInoperante that is a single string rather than a list is ignored.
        QVERIFY(credito(resultadoCom("\"baseInoperante\":\"PROTESTO\"")).basesInoperantes.isEmpty());
    }

    // Each occurrence becomes one line of parts joined by " · " in a fixed order: dates, values,
    // cheque count, texts, places, cartório and contrato ("ordem das partes").
    void linhaDeUmaOcorrencia_data()
    {
        QTest::addColumn<QByteArray>("ocorrencia");
        QTest::addColumn<QString>("linha");

        // 2023-11-14 and 2023-10-10 at noon in the fixed zone.
        QTest::newRow("datas na ordem da tabela, não do JSON")
            << QByteArray("{\"dataVencimento\":1696950000000,\"dataInclusao\":1699974000000}")
            << "incluído em 14/11/2023 · venceu em 10/10/2023";
        QTest::newRow("todas as datas")
            << QByteArray("{\"dataUltimoCheque\":\"2024-01-07\",\"dataConsulta\":\"2024-01-06\","
                          "\"dataAcao\":\"2024-01-05\",\"dataProtesto\":\"2024-01-04\","
                          "\"dataVencimento\":\"2024-01-03\",\"dataOcorrencia\":\"2024-01-02\","
                          "\"dataInclusao\":\"2024-01-01\"}")
            << "incluído em 01/01/2024 · em 02/01/2024 · venceu em 03/01/2024 · protestado em 04/01/2024 · "
               "em 05/01/2024 · consultado em 06/01/2024 · último em 07/01/2024";
        // Local midnight of 2024-03-05 is 03:00 UTC: one second earlier is still the 4th here.
        QTest::newRow("data em hora local") << QByteArray("{\"dataInclusao\":1709607600000}")
                                            << "incluído em 05/03/2024";
        QTest::newRow("data em hora local, véspera") << QByteArray("{\"dataInclusao\":1709607599000}")
                                                     << "incluído em 04/03/2024";
        // -315619200000 ms is 1960-01-01 00:00 UTC (3653 days before the epoch), which is 21:00 on
        // 1959-12-31 at UTC-3.
        QTest::newRow("data antes de 1970") << QByteArray("{\"dataInclusao\":-315619200000}")
                                            << "incluído em 31/12/1959";
        // Only the date part of an ISO timestamp is kept, shown as dd/MM/yyyy.
        QTest::newRow("data ISO com hora") << QByteArray("{\"dataInclusao\":\"2023-08-14T10:30:00.000-03:00\"}")
                                           << "incluído em 14/08/2023";
        QTest::newRow("data já dia/mês/ano") << QByteArray("{\"dataInclusao\":\"14/08/2023\"}")
                                             << "incluído em 14/08/2023";
        // Text that is not a recognized date is shown as it came.
        QTest::newRow("data que não é data") << QByteArray("{\"dataInclusao\":\"ontem\"}") << "incluído em ontem";
        // Empty strings, null, booleans and objects give no date part, so the line is empty.
        QTest::newRow("datas vazias") << QByteArray("{\"dataInclusao\":\"\",\"dataOcorrencia\":null,"
                                                    "\"dataVencimento\":true,\"dataProtesto\":{}}")
                                      << "";
        // A number too large for a date is dropped while the other parts remain.
        QTest::newRow("data fora do alcance") << QByteArray("{\"dataInclusao\":1e300,\"contrato\":\"1\"}")
                                              << "contrato 1";

        // valor comes before valorAcao, in Brazilian format with dot thousands, comma decimals and
        // two places: 1234.5 gives "R$ 1.234,50".
        QTest::newRow("valores") << QByteArray("{\"valorAcao\":15000,\"valor\":1234.5}")
                                 << "R$ 1.234,50 · R$ 15.000,00";
        // Zero, text and negative amounts are all left out; only the contrato part remains.
        QTest::newRow("valor zero") << QByteArray("{\"valor\":0,\"contrato\":\"9\"}") << "contrato 9";
        QTest::newRow("valor como texto") << QByteArray("{\"valor\":\"150.00\",\"contrato\":\"9\"}") << "contrato 9";
        QTest::newRow("valor negativo") << QByteArray("{\"valor\":-10,\"contrato\":\"9\"}") << "contrato 9";
        // Only a numeric quantidade counts cheques, truncated toward zero: 2.7 gives 2; text is
        // ignored.
        QTest::newRow("cheques") << QByteArray("{\"quantidade\":3}") << "3 cheque(s)";
        QTest::newRow("cheques, fração cortada") << QByteArray("{\"quantidade\":2.7}") << "2 cheque(s)";
        QTest::newRow("cheques como texto") << QByteArray("{\"quantidade\":\"3\"}") << "";

        // Texts follow the table order whatever the JSON order, some with a label such as
        // "credor:", "autor:", "motivo:", "alínea:", "como" or "origem:".
        QTest::newRow("textos na ordem da tabela")
            << QByteArray("{\"nomeEntidade\":\"K\",\"nomeEntidadeOrigem\":\"J\",\"origem\":\"I\","
                          "\"compradorFiadorAvalista\":\"H\",\"alinea\":\"G\",\"motivo\":\"F\",\"vara\":\"E\","
                          "\"tipoAcao\":\"D\",\"nomeAutor\":\"C\",\"requerenteCredor\":\"B\",\"nomeAssociado\":\"A\"}")
            << "A · credor: B · autor: C · D · E · motivo: F · alínea: G · como H · origem: I · J · K";
        // A value already shown without a label is not repeated.
        QTest::newRow("nome repetido sem prefixo sai uma vez")
            << QByteArray("{\"nomeAssociado\":\"LOJA X\",\"nomeEntidade\":\"LOJA X\"}") << "LOJA X";
        // A labelled value does not hide a later unlabelled one with the same text.
        QTest::newRow("credor igual à entidade sai duas vezes")
            << QByteArray("{\"requerenteCredor\":\"BANCO Y\",\"nomeEntidade\":\"BANCO Y\"}")
            << "credor: BANCO Y · BANCO Y";
        // The credor is dropped because the same text was already shown bare through
        // nomeAssociado, which comes earlier in the table.
        QTest::newRow("credor igual a um nome já dito some")
            << QByteArray("{\"requerenteCredor\":\"BANCO Y\",\"nomeAssociado\":\"BANCO Y\"}") << "BANCO Y";
        // A number becomes its text; an object yields descricao or, when that is empty, nome,
        // trimmed; objects without them, arrays and booleans give nothing.
        QTest::newRow("textos de números e objetos")
            << QByteArray("{\"alinea\":12,\"motivo\":{\"descricao\":\"\",\"nome\":\" SEM FUNDOS \"},"
                          "\"tipoAcao\":{\"codigo\":3},\"vara\":[\"1a\"],\"origem\":true}")
            << "motivo: SEM FUNDOS · alínea: 12";

        // A city object gives nome plus "/UF" only when siglaUf is non-empty.
        QTest::newRow("cidade com estado")
            << QByteArray("{\"cidadeAssociado\":{\"nome\":\"RECIFE\",\"estado\":{\"siglaUf\":\"PE\"}},"
                          "\"origemAssociado\":{\"nome\":\"OLINDA\",\"estado\":{\"siglaUf\":\"\"}}}")
            << "RECIFE/PE · OLINDA";
        QTest::newRow("cidade como texto") << QByteArray("{\"cidadeAssociado\":\"NATAL\"}") << "NATAL";
        // A state without a city name gives no place part.
        QTest::newRow("estado sem nome de cidade")
            << QByteArray("{\"cidadeAssociado\":{\"estado\":{\"siglaUf\":\"PE\"}}}") << "";
        // The cartório's city, when present, is added in parentheses.
        QTest::newRow("cartório")
            << QByteArray("{\"cartorio\":{\"nome\":\"1º OFICIO\",\"cidade\":{\"nome\":\"NATAL\"}}}")
            << "cartório 1º OFICIO (NATAL)";
        QTest::newRow("cartório sem cidade") << QByteArray("{\"cartorio\":{\"nome\":\"1º OFICIO\"}}")
                                             << "cartório 1º OFICIO";
        QTest::newRow("contrato como número") << QByteArray("{\"contrato\":987654}") << "contrato 987654";
        // A contrato of only spaces gives no part.
        QTest::newRow("contrato vazio") << QByteArray("{\"contrato\":\"  \"}") << "";
        QTest::newRow("ordem das partes")
            << QByteArray("{\"contrato\":\"CT-1\",\"cartorio\":{\"nome\":\"2º\"},\"cidadeAssociado\":\"SANTOS\","
                          "\"nomeAssociado\":\"LOJA\",\"quantidade\":1,\"valor\":10,\"dataInclusao\":\"2024-01-01\"}")
            << "incluído em 01/01/2024 · R$ 10,00 · 1 cheque(s) · LOJA · SANTOS · cartório 2º · contrato CT-1";
    }
    void linhaDeUmaOcorrencia()
    {
        QFETCH(QByteArray, ocorrencia);
        QFETCH(QString, linha);
        QCOMPARE(linhaDe(ocorrencia), linha);
    }

    // All 16 known section keys, even empty ones, yield one Quadro each, titled in catalogue
    // order; the first 15 are restrictive and the consultations section is not.
    void catalogoDeQuadros()
    {
        QByteArrayList chaves{"spc", "pendenciaFinanceira", "restricaoFinanceira", "protesto", "acao",
                              "informacaoPoderJudiciario", "ccf", "chequeLojista", "chequeSemFundoVarejo",
                              "chequeSemFundoAchei", "chequeSemFundoAcheiCcf", "contraOrdem", "contumacia",
                              "participacaoFalencia", "alertaDocumento", "consultaRealizada"};
        QByteArrayList membros;
        for (const QByteArray &c : chaves)
            membros << "\"" + c + "\":{}";
        const Resultado r = credito(resultadoCom(membros.join(',')));
        QCOMPARE(titulos(r),
                 (QStringList{"Registros no SPC (dívidas em atraso)", "Pendências financeiras (outras fontes)",
                              "Restrições de instituições financeiras", "Protestos em cartório", "Ações judiciais",
                              "Informações do Poder Judiciário", "Cheques sem fundo (CCF do Banco Central)",
                              "Cheques devolvidos a lojistas", "Cheques sem fundo no varejo",
                              "Cheques sem fundo (antes do CCF)", "Cheques sem fundo (base CCF)", "Cheques sustados",
                              "Cheques sustados repetidamente", "Participação em empresas falidas",
                              "Alertas de documento (perda, roubo, fraude)", "Consultas feitas por outras empresas"}));
        for (int i = 0; i < r.quadros.size(); ++i) {
            // i < 15 marks every section except the last, "Consultas feitas por outras empresas",
            // as restrictive.
            QCOMPARE(r.quadros.at(i).restritivo, i < 15);
            QCOMPARE(r.quadros.at(i).quantidade, 0);
            QCOMPARE(r.quadros.at(i).valor, 0.0);
            QVERIFY(r.quadros.at(i).linhas.isEmpty());
        }
    }

    // Only exact, case-sensitive catalogue keys become sections: "Spc", "cheque" and a bare
    // "detalheSpc" at result level are ignored.
    void ordemDoCatalogoNaoDoJson()
    {
        // Alphabetical order (how the JSON object keeps them) differs from the catalogue's.
        const Resultado r = credito(resultadoCom(
            "\"consultaRealizada\":{},\"alertaDocumento\":{},\"ccf\":{},\"acao\":{},\"spc\":{},"
            "\"Spc\":{},\"cheque\":{},\"detalheSpc\":[{}]"));
        QCOMPARE(titulos(r), (QStringList{"Registros no SPC (dívidas em atraso)", "Ações judiciais",
                                          "Cheques sem fundo (CCF do Banco Central)",
                                          "Alertas de documento (perda, roubo, fraude)",
                                          "Consultas feitas por outras empresas"}));
    }

    // Lines per section are capped at 30, followed by one summary line giving how many elements
    // remain.
    void quadro_data()
    {
        QTest::addColumn<QByteArray>("secao");
        QTest::addColumn<int>("quantidade");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QStringList>("linhas");

        const QString mais = QStringLiteral("... e mais %1 (o total está no resumo do quadro)");
        QStringList trinta;
        for (int i = 0; i < 30; ++i)
            trinta << QStringLiteral("contrato C%1").arg(i);

        // A zero resumo total does not override the list count, so quantity is 45 and the summary
        // says 45 - 30 = 15.
        QTest::newRow("45 ocorrências, total zero")
            << "{\"resumo\":{\"quantidadeTotal\":0,\"valorTotal\":0},\"detalheSpc\":" + ocorrencias(45) + "}" << 45
            << 0.0 << QStringList(trinta + QStringList{mais.arg(15)});
        QTest::newRow("30 ocorrências cabem") << "{\"detalheSpc\":" + ocorrencias(30) + "}" << 30 << 0.0 << trinta;
        // One element past the cap gives 30 lines plus "... e mais 1".
        QTest::newRow("31 ocorrências") << "{\"detalheSpc\":" + ocorrencias(31) + "}" << 31 << 0.0
                                        << QStringList(trinta + QStringList{mais.arg(1)});
        {
            // Empty lines are skipped, but the rest is counted by elements, not lines.
            QByteArray lista = ocorrencias(31);
            // Emptying C0 leaves C1 to C30 as the 30 shown lines, yet the summary still says 31 -
            // 30 = 1.
            lista.replace("{\"contrato\":\"C0\"}", "{}");
            QStringList esperadas = trinta.mid(1);
            esperadas << mais.arg(1);
            QTest::newRow("linha vazia pulada") << "{\"detalheSpc\":" + lista + "}" << 31 << 0.0 << esperadas;
        }
        // Without a list, quantity and value come from resumo; valorTotal 450.5 becomes the
        // section value.
        QTest::newRow("total 3 sem lista")
            << QByteArray("{\"resumo\":{\"quantidadeTotal\":3,\"valorTotal\":450.5}}") << 3 << 450.5 << QStringList();
        // A numeric resumo total of 7 wins over the one-element list.
        QTest::newRow("total do resumo vale mais que a lista")
            << QByteArray("{\"resumo\":{\"quantidadeTotal\":7},\"detalheSpc\":[{\"contrato\":\"1\"}]}") << 7 << 0.0
            << QStringList{"contrato 1"};
        // Text totals are ignored, so quantity falls back to the list length 1 and value to 0.
        QTest::newRow("total como texto conta a lista")
            << QByteArray("{\"resumo\":{\"quantidadeTotal\":\"5\",\"valorTotal\":\"10\"},"
                          "\"detalheSpc\":[{\"contrato\":\"1\"}]}")
            << 1 << 0.0 << QStringList{"contrato 1"};
        // A section whose value is null or text still yields an empty Quadro with the section's
        // title.
        QTest::newRow("valor nulo") << QByteArray("null") << 0 << 0.0 << QStringList();
        QTest::newRow("valor texto") << QByteArray("\"nada consta\"") << 0 << 0.0 << QStringList();
        // Among arrays under keys starting with lowercase "detalhe", the last in key order is
        // used: "detalhe", then "detalheB"; "detalheC" is not a list, "DetalheZ" sorts before
        // them, and "xdetalhe" does not match.
        QTest::newRow("última lista detalhe* em ordem de chave")
            << QByteArray("{\"detalheB\":[{\"contrato\":\"B\"}],\"detalhe\":[{\"contrato\":\"A\"}],"
                          "\"detalheC\":5,\"DetalheZ\":[{\"contrato\":\"Z\"}],\"xdetalhe\":[{\"contrato\":\"X\"}]}")
            << 1 << 0.0 << QStringList{"contrato B"};
        // Elements that are not objects count toward the quantity of 3 but produce no line.
        QTest::newRow("elemento que não é objeto")
            << QByteArray("{\"detalheSpc\":[5,\"x\",{\"contrato\":\"1\"}]}") << 3 << 0.0 << QStringList{"contrato 1"};
    }
    void quadro()
    {
        QFETCH(QByteArray, secao);
        QFETCH(int, quantidade);
        QFETCH(double, valor);
        QFETCH(QStringList, linhas);
        const Resultado r = credito(resultadoCom("\"spc\":" + secao));
        QCOMPARE(r.quadros.size(), 1);
        const Quadro &q = r.quadros.first();
        QCOMPARE(q.titulo, QStringLiteral("Registros no SPC (dívidas em atraso)"));
        QVERIFY(q.restritivo);
        QCOMPARE(q.quantidade, quantidade);
        QCOMPARE(q.valor, valor);
        QCOMPARE(q.linhas, linhas);
    }

    // A numeric quantidadeDiasConsultados adds "(últimos 90 dias)" to the consultations title
    // only; the same member under "spc" leaves its title unchanged.
    void consultasRealizadas()
    {
        Resultado r = credito(resultadoCom(
            "\"consultaRealizada\":{\"quantidadeDiasConsultados\":90,\"resumo\":{\"quantidadeTotal\":2},"
            "\"detalheConsultaRealizada\":[{\"dataConsulta\":\"2024-02-20\",\"nomeAssociado\":\"MAGAZINE\"}]},"
            "\"spc\":{\"quantidadeDiasConsultados\":90}"));
        QCOMPARE(r.quadros.size(), 2);
        QCOMPARE(r.quadros.at(0).titulo, QStringLiteral("Registros no SPC (dívidas em atraso)"));
        QCOMPARE(r.quadros.at(1).titulo, QStringLiteral("Consultas feitas por outras empresas (últimos 90 dias)"));
        QVERIFY(!r.quadros.at(1).restritivo);
        QCOMPARE(r.quadros.at(1).quantidade, 2);
        QCOMPARE(r.quadros.at(1).linhas, QStringList{"consultado em 20/02/2024 · MAGAZINE"});

        // The day count given as text adds nothing to the title.
        r = credito(resultadoCom("\"consultaRealizada\":{\"quantidadeDiasConsultados\":\"90\"}"));
        QCOMPARE(r.quadros.first().titulo, QStringLiteral("Consultas feitas por outras empresas"));
    }

    // Word rules checked in order, ignoring case and accents: blocked first, then password with
    // "inválida", product, device, and finally no system access or non-existent operator.
    void regrasDePalavras_data()
    {
        QTest::addColumn<QByteArray>("bruta");
        QTest::addColumn<QString>("esperado");

        QTest::newRow("bloqueado") << QByteArray("Operador bloqueado")
                                   << composta(kBloqueado, "Operador bloqueado");
        QTest::newRow("BLOQUEADA") << QByteArray("SENHA BLOQUEADA") << composta(kBloqueado, "SENHA BLOQUEADA");
        // "bloqueado" is checked before the password rule, so it wins when both appear.
        QTest::newRow("bloqueio vence senha inválida")
            << QByteArray("Senha invalida: operador bloqueado")
            << composta(kBloqueado, "Senha invalida: operador bloqueado");
        QTest::newRow("senha invalida") << QByteArray("Senha invalida") << composta(kSenhaInvalida, "Senha invalida");
        QTest::newRow("SENHA INVÁLIDA") << QByteArray("Usuario ou SENHA INVÁLIDA")
                                        << composta(kSenhaInvalida, "Usuario ou SENHA INVÁLIDA");
        // "senha" without "inválida" matches no password rule and falls through to the later
        // rules.
        QTest::newRow("senha sem inválida segue para o produto")
            << QByteArray("Senha expirada; operador nao possui acesso ao produto")
            << composta(produtoSemAcesso(), "Senha expirada; operador nao possui acesso ao produto");
        QTest::newRow("senha sem inválida segue para não existe")
            << QByteArray("Senha incorreta ou operador não existe")
            << composta(kNaoExiste, "Senha incorreta ou operador não existe");
        // When nothing matches, the raw message is shown with the status.
        QTest::newRow("senha sem regra nenhuma") << QByteArray("Senha expirada")
                                                 << respondeu("Senha expirada", 500);
        QTest::newRow("inválido sem senha") << QByteArray("Documento invalido") << respondeu("Documento invalido", 500);
        QTest::newRow("produto, falha SOAP")
            << QByteArray("CN_INT005.E4 - Operador nao possui acesso ao produto")
            << composta(produtoSemAcesso(), "CN_INT005.E4 - Operador nao possui acesso ao produto");
        QTest::newRow("produto com acento")
            << QByteArray("Operador não possui acesso ao produto 127")
            << composta(produtoSemAcesso(), "Operador não possui acesso ao produto 127");
        QTest::newRow("produto invalido") << QByteArray("Produto invalido")
                                          << composta(produtoSemAcesso(), "Produto invalido");
        QTest::newRow("PRODUTO INVÁLIDO") << QByteArray("PRODUTO INVÁLIDO")
                                          << composta(produtoSemAcesso(), "PRODUTO INVÁLIDO");
        QTest::newRow("dispositivo") << QByteArray("Dispositivo nao autorizado para o operador")
                                     << composta(kDispositivo, "Dispositivo nao autorizado para o operador");
        QTest::newRow("sem acesso ao sistema") << QByteArray("Operador nao possui acesso ao sistema")
                                               << composta(kNaoExiste, "Operador nao possui acesso ao sistema");
        QTest::newRow("sem acesso ao sistema, com acento")
            << QByteArray("Operador não possui acesso ao sistema")
            << composta(kNaoExiste, "Operador não possui acesso ao sistema");
        QTest::newRow("NAO EXISTE") << QByteArray("OPERADOR NAO EXISTE") << composta(kNaoExiste, "OPERADOR NAO EXISTE");
        // The \n escape is decoded by the JSON parser and the spaces around it are trimmed before
        // the rules and the quote.
        QTest::newRow("mensagem aparada") << QByteArray("   Senha invalida \\n ")
                                          << composta(kSenhaInvalida, "Senha invalida");
        QTest::newRow("%1 literal na resposta")
            << QByteArray("Senha invalida %1 %2") << composta(kSenhaInvalida, "Senha invalida %1 %2");
    }
    void regrasDePalavras()
    {
        QFETCH(QByteArray, bruta);
        QFETCH(QString, esperado);
        // Status 500 with an error JSON, the shape a SOAP failure takes.
        const Resultado r = interpretar(500, erroJson(bruta));
        verificarFalha(r);
        QCOMPARE(r.mensagem, esperado);
    }

    // The product message names the location set by the host through configurar, and falls back to
    // kOndePadrao otherwise.
    void ondeConfigurarDoHost()
    {
        const QByteArray corpo = erroJson("CN_INT005.E4 - Operador nao possui acesso ao produto");
        QCOMPARE(interpretar(500, corpo).mensagem,
                 composta(produtoSemAcesso(kOndePadrao), "CN_INT005.E4 - Operador nao possui acesso ao produto"));

        ConsultaCredito::Programa p;
        p.nome = QStringLiteral("Tarvela");
        p.ondeConfigurar = QStringLiteral("Configurações → SPC Brasil");
        p.deQuem = QStringLiteral("de quem consultou");
        ConsultaCredito::configurar(p);
        const QString mensagem = interpretar(500, corpo).mensagem;
        // The default is restored before the comparison, because a failing QCOMPARE returns from
        // the slot and would leave the host setting for the slots that follow.
        ConsultaCredito::configurar(ConsultaCredito::Programa());
        QCOMPARE(mensagem, composta(produtoSemAcesso(QStringLiteral("Configurações → SPC Brasil")),
                                    "CN_INT005.E4 - Operador nao possui acesso ao produto"));
    }

    // How the raw message is found in an error JSON: fixed keys first, then nested members.
    void acharMensagem_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("bruta");
        // Priority runs mensagem, message, descricao, erro, error, detail, faultstring, so "M"
        // wins over all the others.
        QTest::newRow("ordem das chaves fixas")
            << QByteArray("{\"faultstring\":\"F\",\"detail\":\"E\",\"error\":\"D\",\"erro\":\"C\",\"descricao\":\"B\","
                          "\"message\":\"A\",\"mensagem\":\"M\"}")
            << "M";
        QTest::newRow("detail antes de faultstring") << QByteArray("{\"faultstring\":\"F\",\"detail\":\"E\"}") << "E";
        // Blank strings and non-text values under a fixed key are skipped in favour of the next
        // key.
        QTest::newRow("vazias e não-texto puladas")
            << QByteArray("{\"mensagem\":\"  \",\"message\":5,\"descricao\":{\"x\":1},\"erro\":\"C\"}") << "C";
        // With no fixed key at one level, members are searched recursively in ascending key order:
        // "a" holds nothing, and inside the array "b" the second element's error is found before
        // "z" is reached.
        QTest::newRow("membros em ordem de chave, recursivo")
            << QByteArray("{\"z\":{\"message\":\"Z\"},\"b\":[{},{\"error\":\"B\"}],\"a\":{\"x\":{}}}") << "B";
        QTest::newRow("erro como objeto") << QByteArray("{\"error\":{\"code\":7,\"message\":\"Interna\"}}")
                                          << "Interna";
        // A boolean error and a numeric code give no message.
        QTest::newRow("nada") << QByteArray("{\"error\":true,\"code\":7}") << "";
        // An array at the root is not searched for a message.
        QTest::newRow("lista na raiz não é lida") << QByteArray("[{\"message\":\"Falha\"}]") << "";
    }
    void acharMensagem()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(QString, bruta);
        // Status 502 makes an empty finding show foraDoAr, so both outcomes are told apart by
        // text.
        const Resultado r = interpretar(502, corpo);
        verificarFalha(r);
        QCOMPARE(r.mensagem, bruta.isEmpty() ? foraDoAr(502) : respondeu(bruta, 502));
    }

    // Which message each status band produces: 0 means no connection; 401 and 403 refuse access
    // unless a rule matches; 5xx falls back to "out of service"; other statuses fall back to
    // inesperado.
    void linhasDeStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("esperado");

        const QByteArray valido = resultadoCom("\"restricao\":true");
        QTest::newRow("0 vazio") << 0 << QByteArray() << kSemConexao;
        QTest::newRow("0 com texto amigável") << 0 << erroJson("Senha invalida") << kSemConexao;
        // Status 0 ignores the body entirely, even a valid result.
        QTest::newRow("0 com resultado") << 0 << valido << kSemConexao;
        QTest::newRow("0 com texto puro") << 0 << QByteArray("CS_AUT001.E1.7 Operador bloqueado") << kSemConexao;
        QTest::newRow("401 senha invalida") << 401 << QByteArray("{\"message\":\"Senha invalida\"}")
                                            << composta(kSenhaInvalida, "Senha invalida");
        QTest::newRow("401 vazio") << 401 << QByteArray() << recusou(401);
        QTest::newRow("401 com resultado") << 401 << valido << recusou(401);
        QTest::newRow("403 vazio") << 403 << QByteArray() << recusou(403);
        QTest::newRow("403 mensagem sem regra") << 403 << QByteArray("{\"message\":\"Forbidden\"}") << recusou(403);
        QTest::newRow("403 bloqueado") << 403 << QByteArray("{\"erro\":\"Operador bloqueado\"}")
                                       << composta(kBloqueado, "Operador bloqueado");
        // Outside 401 and 403, a found message without a rule is shown raw with its status.
        QTest::newRow("404 Not Found") << 404 << QByteArray("{\"message\":\"Not Found\"}")
                                       << QStringLiteral("O SPC respondeu: Not Found (código 404).");
        QTest::newRow("404 vazio") << 404 << QByteArray() << inesperado(404);
        QTest::newRow("500 produto") << 500 << erroJson("Operador nao possui acesso ao produto")
                                     << composta(produtoSemAcesso(), "Operador nao possui acesso ao produto");
        QTest::newRow("500 mensagem") << 500 << erroJson("Erro interno") << respondeu("Erro interno", 500);
        // HTML at 503 yields no message, so the out-of-service text is used.
        QTest::newRow("503 HTML") << 503
                                  << QByteArray("<html><head><title>503 Service Unavailable</title></head>"
                                                "<body><h1>Service Unavailable</h1></body></html>")
                                  << QStringLiteral("O SPC está fora do ar ou com problema (código 503). Tente de novo "
                                                    "em alguns minutos.");
        QTest::newRow("500 vazio") << 500 << QByteArray() << foraDoAr(500);
        QTest::newRow("500 JSON sem mensagem") << 500 << QByteArray("{\"error\":true}") << foraDoAr(500);
        QTest::newRow("200 não JSON") << 200 << QByteArray("isto não é JSON")
                                      << QStringLiteral("O SPC não respondeu como esperado (código 200).");
        QTest::newRow("200 objeto vazio") << 200 << QByteArray("{}") << inesperado(200);
        QTest::newRow("200 erro com mensagem") << 200 << erroJson("Consulta nao realizada")
                                               << respondeu("Consulta nao realizada", 200);
        QTest::newRow("200 erro com regra") << 200 << erroJson("Operador bloqueado")
                                            << composta(kBloqueado, "Operador bloqueado");
        QTest::newRow("204 vazio") << 204 << QByteArray() << inesperado(204);
        // A valid result under 201 is not read; only 200 accepts results.
        QTest::newRow("201 com resultado") << 201 << valido << inesperado(201);
        QTest::newRow("302") << 302 << QByteArray("<html>Moved</html>") << inesperado(302);
        QTest::newRow("499") << 499 << QByteArray() << inesperado(499);
        // The raw text is concatenated, so %1 and %2 stay as sent rather than being filled.
        QTest::newRow("%1 e %2 literais") << 500 << erroJson("Campo %2 invalido: %1")
                                          << QStringLiteral("O SPC respondeu: Campo %2 invalido: %1 (código 500).");
    }
    void linhasDeStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, esperado);
        const Resultado r = interpretar(status, corpo);
        verificarFalha(r);
        QCOMPARE(r.mensagem, esperado);
    }

    // The authentication layer answers in plain text; its first line is the bureau's message.
    void textoPuro_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("esperado");

        QTest::newRow("401 senha invalida") << 401 << QByteArray("CS_AUT001.E1.2 Senha invalida")
                                            << composta(kSenhaInvalida, "CS_AUT001.E1.2 Senha invalida");
        // CRLF and spaces around the body and around the first line are trimmed before matching
        // and quoting.
        QTest::newRow("401 com CRLF e espaços") << 401 << QByteArray("\r\n  CS_AUT001.E1.2 Senha invalida  \r\n")
                                                << composta(kSenhaInvalida, "CS_AUT001.E1.2 Senha invalida");
        QTest::newRow("401 sem regra") << 401 << QByteArray("Unauthorized") << recusou(401);
        QTest::newRow("500 bloqueado")
            << 500 << QByteArray("CS_AUT001.E1.7 Operador bloqueado por excesso de tentativas")
            << composta(kBloqueado, "CS_AUT001.E1.7 Operador bloqueado por excesso de tentativas");
        // 400 is the lowest status whose plain text is read; at 399 the same text gives
        // inesperado.
        QTest::newRow("400 é o limite") << 400 << QByteArray("Operador bloqueado")
                                        << composta(kBloqueado, "Operador bloqueado");
        QTest::newRow("várias linhas: só a primeira")
            << 500 << QByteArray("  \n CS_AUT001.E1.7 Usuario bloqueado \r\nat br.org.spc.Auth.check(Auth.java:42)\n")
            << composta(kBloqueado, "CS_AUT001.E1.7 Usuario bloqueado");
        // The rules see only the first line, so "bloqueado" on the second line is ignored and the
        // first line is shown raw.
        QTest::newRow("palavra só na segunda linha")
            << 500 << QByteArray("Erro de autenticacao\nOperador bloqueado") << respondeu("Erro de autenticacao", 500);
        QTest::newRow("sem regra") << 502 << QByteArray("Bad Gateway") << respondeu("Bad Gateway", 502);
        QTest::newRow("%1 literal") << 500 << QByteArray("Falha %1 em %2") << respondeu("Falha %1 em %2", 500);
        // Quotes are kept: the body is treated as plain text, not as a JSON string.
        QTest::newRow("texto entre aspas não é JSON")
            << 500 << QByteArray("\"Senha invalida\"") << composta(kSenhaInvalida, "\"Senha invalida\"");

        // Limits: bytes after trimming, not characters.
        const QByteArray frase("Operador bloqueado ");
        // "Operador bloqueado " is 19 bytes; adding 481 gives exactly 500, the largest body
        // accepted.
        QTest::newRow("500 bytes exatos") << 500 << QByteArray(frase + QByteArray(481, 'x'))
                                          << composta(kBloqueado, QString::fromLatin1(frase + QByteArray(481, 'x')));
        QTest::newRow("500 bytes entre espaços")
            << 500 << QByteArray("\n  " + frase + QByteArray(481, 'x') + "  \n\n")
            << composta(kBloqueado, QString::fromLatin1(frase + QByteArray(481, 'x')));
        // 19 + 482 = 501 bytes is too long, so no message is read and the out-of-service text is
        // used.
        QTest::newRow("501 bytes") << 500 << QByteArray(frase + QByteArray(482, 'x')) << foraDoAr(500);
        QByteArray acentos;
        for (int i = 0; i < 241; ++i)
            acentos += "é";
        // 241 "é" are 482 UTF-8 bytes, so 501 bytes in all, though only 260 characters.
        QTest::newRow("menos de 500 letras, mais de 500 bytes") << 500 << QByteArray(frase + acentos)
                                                                << foraDoAr(500);
        // Chopping 2 bytes removes one "é", leaving 19 + 480 = 499 bytes, within the limit;
        // fromUtf8 is needed because "é" is multi-byte.
        acentos.chop(2);
        QTest::newRow("acentos dentro do limite") << 500 << QByteArray(frase + acentos)
                                                  << composta(kBloqueado, QString::fromUtf8(frase + acentos).trimmed());

        // Everything else stays literal.
        QTest::newRow("começa com <") << 500 << QByteArray("<p>Operador bloqueado</p>") << foraDoAr(500);
        QTest::newRow("XML com espaço antes") << 500 << QByteArray("  <erro>Operador bloqueado</erro>")
                                              << foraDoAr(500);
        // Whitespace only leaves nothing to read, so the 5xx fallback applies.
        QTest::newRow("só espaços") << 500 << QByteArray(" \r\n\t ") << foraDoAr(500);
        QTest::newRow("401 só espaços") << 401 << QByteArray(" \n ") << recusou(401);
        QTest::newRow("200 texto") << 200 << QByteArray("Operador bloqueado") << inesperado(200);
        QTest::newRow("399 texto") << 399 << QByteArray("Operador bloqueado") << inesperado(399);
        QTest::newRow("302 texto") << 302 << QByteArray("Senha invalida") << inesperado(302);
        // A JSON body without a message key is not reread as plain text.
        QTest::newRow("JSON sem mensagem") << 500 << QByteArray("{\"bloqueado\":true}") << foraDoAr(500);
    }
    void textoPuro()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, esperado);
        const Resultado r = interpretar(status, corpo);
        verificarFalha(r);
        QCOMPARE(r.mensagem, esperado);
    }

    // Under 500, a full credit result yields only the failure text; none of its fields is copied.
    void falhaNaoLevaNadaDaResposta()
    {
        // A credit result with a failure status is not read.
        const QByteArray corpo = "{\"resultado\":{\"restricao\":true,\"protocolo\":{\"numero\":1,\"digito\":2},"
                                 "\"data\":1709647620000,\"consumidor\":{\"consumidorPessoaFisica\":{\"nome\":\"ANA\"}},"
                                 "\"baseInoperante\":[\"X\"],\"spc\":{\"detalheSpc\":[{\"contrato\":\"1\"}]}}}";
        const Resultado r = interpretar(500, corpo);
        verificarFalha(r);
        QCOMPARE(r.mensagem, foraDoAr(500));
    }

    // Parsing the same bytes twice gives identical lines; 40 occurrences exercise the 30-line cap
    // and its summary line.
    void mesmosBytesMesmoResultado()
    {
        const QByteArray corpo = resultadoCom("\"restricao\":true,\"spc\":{\"detalheSpc\":" + ocorrencias(40) + "}");
        const Resultado a = credito(corpo);
        const Resultado b = credito(corpo);
        QCOMPARE(a.quadros.size(), 1);
        QCOMPARE(a.quadros.first().linhas, b.quadros.first().linhas);
        QCOMPARE(a.restricao, b.restricao);
        QVERIFY(a.mensagem.isEmpty());
    }
};

int main(int argc, char **argv)
{
    // A fixed zone (UTC-3, no daylight saving) that needs no time-zone database.
    qputenv("TZ", "BRT3");
    // tzset makes the C runtime reread TZ before Qt computes any local time, including those built
    // in the _data tables.
    tzset();
    QCoreApplication app(argc, argv);
    // The test object must outlive qExec, which runs every private slot in declaration order.
    TestInterpretacao teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "test_interpretacao.moc"
