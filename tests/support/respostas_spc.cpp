/*
 * Builds canned answers for a fake credit bureau. There are JSON query results for a person with
 * and without restrictions and for two companies, JSON error bodies, an HTML error page, a
 * CRLF-terminated refusal line, and SOAP envelopes for the product list and for faults. Small
 * builders assemble the repeating parts of the results, and embrulhado wraps a result and
 * serialises it compactly. respostaDeTreinamento ties them into one request handler: it picks the
 * answer from the request path and, for queries, from the consumer type and document in the JSON
 * body.
 */
#include "respostas_spc.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

namespace Testes::RespostasSpc {

namespace {

// The summary block that every section carries. An empty section has quantidade 0 and valor 0.
QJsonObject resumo(int quantidade, double valor)
{
    return {{QStringLiteral("quantidadeTotal"), quantidade}, {QStringLiteral("valorTotal"), valor}};
}

QJsonObject secaoVazia()
{
    return {{QStringLiteral("resumo"), resumo(0, 0)}};
}

QJsonObject cidade(const QString &nome, const QString &uf)
{
    return {{QStringLiteral("nome"), nome},
            {QStringLiteral("estado"), QJsonObject{{QStringLiteral("siglaUf"), uf}}}};
}

// The number goes in as a double, as JSON numbers are. It stays exact for integers up to 2^53, far
// above these protocol numbers.
QJsonObject protocolo(qint64 numero, int digito)
{
    return {{QStringLiteral("numero"), double(numero)}, {QStringLiteral("digito"), digito}};
}

// The summary count follows the number of detail entries, with valor 0. The 90 consulted days is
// fixed.
QJsonObject consultasRealizadas(const QJsonArray &detalhes)
{
    return {{QStringLiteral("resumo"), resumo(int(detalhes.size()), 0)},
            {QStringLiteral("quantidadeDiasConsultados"), 90},
            {QStringLiteral("detalheConsultaRealizada"), detalhes}};
}

// quando is milliseconds since the epoch in UTC, as epochMs returns it.
QJsonObject consulta(qint64 quando, const QString &associado, const QString &cidadeNome, const QString &uf)
{
    return {{QStringLiteral("dataConsulta"), double(quando)},
            {QStringLiteral("nomeAssociado"), associado},
            {QStringLiteral("cidadeAssociado"), cidade(cidadeNome, uf)}};
}

// Only the name, CPF and birth date vary. Sex, the mother's name and the situation REGULAR are the
// same in every person answer.
QJsonObject pessoaFisica(const QString &nome, const QString &cpf, qint64 nascimento)
{
    return {{QStringLiteral("consumidorPessoaFisica"),
             QJsonObject{{QStringLiteral("nome"), nome},
                         {QStringLiteral("cpf"), QJsonObject{{QStringLiteral("numero"), cpf}}},
                         {QStringLiteral("dataNascimento"), double(nascimento)},
                         {QStringLiteral("sexo"), QStringLiteral("F")},
                         {QStringLiteral("nomeMae"), QStringLiteral("ANA DE JESUS")},
                         {QStringLiteral("situacaoCpf"),
                          QJsonObject{{QStringLiteral("descricaoSituacao"), QStringLiteral("REGULAR")}}}}}};
}

QByteArray compacto(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// toHtmlEscaped replaces <, >, & and " with entities. It is used on every text taken from a
// parameter before it goes inside an XML element.
QString escaparXml(const QString &texto)
{
    return texto.toHtmlEscaped();
}

// The opening shared by listaProdutosXml and faltaSoap. kEnvelopeFim closes what it opens.
const char *const kEnvelopeInicio =
    "<?xml version='1.0' encoding='UTF-8'?>"
    "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>";
const char *const kEnvelopeFim = "</S:Body></S:Envelope>";

} // namespace

// Reads the fields as UTC, so the result does not depend on the machine's time zone. A date before
// 1970 gives a negative value.
qint64 epochMs(int ano, int mes, int dia, int hora, int minuto)
{
    return QDateTime(QDate(ano, mes, dia), QTime(hora, minuto), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Only the CPF varies. spc, protesto and ccf are empty sections with zero summaries, and the
// answer lists one earlier query.
QJsonObject resultadoPessoaSemRestricao(const QString &cpf)
{
    return {
        {QStringLiteral("protocolo"), protocolo(1709658, 4)},
        {QStringLiteral("data"), double(epochMs(2024, 3, 5, 17, 7))},
        {QStringLiteral("restricao"), false},
        {QStringLiteral("operador"), QJsonObject{{QStringLiteral("codigo"), 123456}, {QStringLiteral("nome"), QStringLiteral("LOJA TESTE")}}},
        {QStringLiteral("consumidor"), pessoaFisica(QStringLiteral("MARIA DAS GRACAS SOUZA"), cpf, epochMs(1962, 8, 14, 3, 0))},
        {QStringLiteral("spc"), secaoVazia()},
        {QStringLiteral("protesto"), secaoVazia()},
        {QStringLiteral("ccf"), secaoVazia()},
        {QStringLiteral("consultaRealizada"),
         consultasRealizadas({consulta(epochMs(2024, 2, 20, 15, 30), QStringLiteral("MAGAZINE CENTRAL LTDA"),
                                       QStringLiteral("CURITIBA"), QStringLiteral("PR"))})},
        {QStringLiteral("baseInoperante"), QJsonArray()},
        {QStringLiteral("mensagemBaseExterna"), QJsonArray()},
    };
}

// The spc summary matches its two entries: 1234.5 + 389.9 = 1624.4. The protest summary matches
// its single 2500.0 entry. The second spc entry has no nomeEntidade or compradorFiadorAvalista
// key. Unlike the other answers, the protocol here also carries protocoloFormatado "1709660-1".
// baseInoperante lists CCF while the ccf section is empty.
QJsonObject resultadoPessoaComRestricoes(const QString &cpf)
{
    const QJsonArray spc{
        QJsonObject{{QStringLiteral("dataInclusao"), double(epochMs(2023, 6, 2))},
                    {QStringLiteral("dataVencimento"), double(epochMs(2023, 4, 10))},
                    {QStringLiteral("valor"), 1234.5},
                    {QStringLiteral("nomeAssociado"), QStringLiteral("CASA DAS TINTAS LTDA")},
                    {QStringLiteral("nomeEntidade"), QStringLiteral("CASA DAS TINTAS LTDA")},
                    {QStringLiteral("cidadeAssociado"), cidade(QStringLiteral("LONDRINA"), QStringLiteral("PR"))},
                    {QStringLiteral("compradorFiadorAvalista"), QStringLiteral("COMPRADOR")},
                    {QStringLiteral("contrato"), QStringLiteral("000123987")}},
        QJsonObject{{QStringLiteral("dataInclusao"), double(epochMs(2023, 11, 20))},
                    {QStringLiteral("dataVencimento"), double(epochMs(2023, 9, 5))},
                    {QStringLiteral("valor"), 389.9},
                    {QStringLiteral("nomeAssociado"), QStringLiteral("BANCO EXEMPLO S.A.")},
                    {QStringLiteral("cidadeAssociado"), cidade(QStringLiteral("SAO PAULO"), QStringLiteral("SP"))},
                    {QStringLiteral("contrato"), QStringLiteral("CT-55120")}},
    };
    const QJsonArray protestos{
        QJsonObject{{QStringLiteral("dataProtesto"), double(epochMs(2022, 12, 1))},
                    {QStringLiteral("valor"), 2500.0},
                    {QStringLiteral("cartorio"),
                     QJsonObject{{QStringLiteral("nome"), QStringLiteral("2º TABELIONATO DE PROTESTO")},
                                 {QStringLiteral("cidade"), QJsonObject{{QStringLiteral("nome"), QStringLiteral("MARINGA")}}}}}},
    };
    return {
        {QStringLiteral("protocolo"),
         QJsonObject{{QStringLiteral("numero"), 1709660.0}, {QStringLiteral("digito"), 1},
                     {QStringLiteral("protocoloFormatado"), QStringLiteral("1709660-1")}}},
        {QStringLiteral("data"), double(epochMs(2024, 3, 5, 17, 9))},
        {QStringLiteral("restricao"), true},
        {QStringLiteral("consumidor"), pessoaFisica(QStringLiteral("JOSE CARLOS PEREIRA"), cpf, epochMs(1958, 1, 30, 3, 0))},
        {QStringLiteral("spc"),
         QJsonObject{{QStringLiteral("resumo"), resumo(2, 1624.4)},
                     {QStringLiteral("detalheSpc"), spc}}},
        {QStringLiteral("pendenciaFinanceira"), secaoVazia()},
        {QStringLiteral("protesto"),
         QJsonObject{{QStringLiteral("resumo"), resumo(1, 2500.0)},
                     {QStringLiteral("detalheProtesto"), protestos}}},
        {QStringLiteral("ccf"), secaoVazia()},
        {QStringLiteral("consultaRealizada"),
         consultasRealizadas({consulta(epochMs(2024, 1, 15, 13, 0), QStringLiteral("FINANCEIRA RAPIDA S.A."),
                                       QStringLiteral("CAMPINAS"), QStringLiteral("SP")),
                              consulta(epochMs(2024, 2, 28, 19, 45), QStringLiteral("MOVEIS BOM PRECO"),
                                       QStringLiteral("LONDRINA"), QStringLiteral("PR"))})},
        {QStringLiteral("baseInoperante"), QJsonArray{QStringLiteral("CCF")}},
        {QStringLiteral("mensagemBaseExterna"), QJsonArray()},
    };
}

// Uses the fixed protocol 1709671-9 and the founding date 1965-07-01.
QJsonObject resultadoEmpresa(const QString &cnpj)
{
    // Founded before 1970: the bureau sends a negative epoch.
    return resultadoDeEmpresa(cnpj, QStringLiteral("COMERCIO DE FERRAGENS MODELO LTDA"),
                              QStringLiteral("FERRAGENS MODELO"), epochMs(1965, 7, 1, 3, 0), 1709671, 9);
}

// The founding date, 2026-08-03, lies after the answer's own query date of 2024-03-05.
QJsonObject resultadoEmpresaNova(const QString &cnpj)
{
    return resultadoDeEmpresa(cnpj, QStringLiteral("NOVA ERA SOLUCOES DIGITAIS LTDA"), QStringLiteral("NOVA ERA"),
                              epochMs(2026, 8, 3, 9, 0), 1709675, 2);
}

// Shared by both company answers. There is no restriction, every section is empty (including
// participacaoFalencia), and there are no earlier queries.
QJsonObject resultadoDeEmpresa(const QString &cnpj, const QString &razaoSocial, const QString &nomeComercial,
                               qint64 fundacaoMs, qint64 numeroProtocolo, int digitoProtocolo)
{
    return {
        {QStringLiteral("protocolo"), protocolo(numeroProtocolo, digitoProtocolo)},
        {QStringLiteral("data"), double(epochMs(2024, 3, 5, 18, 2))},
        {QStringLiteral("restricao"), false},
        {QStringLiteral("consumidor"),
         QJsonObject{{QStringLiteral("consumidorPessoaJuridica"),
                      QJsonObject{{QStringLiteral("razaoSocial"), razaoSocial},
                                  {QStringLiteral("nomeComercial"), nomeComercial},
                                  {QStringLiteral("cnpj"), QJsonObject{{QStringLiteral("numero"), cnpj}}},
                                  {QStringLiteral("dataFundacao"), double(fundacaoMs)},
                                  {QStringLiteral("situacaoCnpj"),
                                   QJsonObject{{QStringLiteral("descricaoSituacao"), QStringLiteral("ATIVA")}}}}}}},
        {QStringLiteral("spc"), secaoVazia()},
        {QStringLiteral("protesto"), secaoVazia()},
        {QStringLiteral("participacaoFalencia"), secaoVazia()},
        {QStringLiteral("consultaRealizada"), consultasRealizadas({})},
        {QStringLiteral("baseInoperante"), QJsonArray()},
        {QStringLiteral("mensagemBaseExterna"), QJsonArray()},
    };
}

// Produces {"result":{"return_object":{"resultado":{...}}}} in compact JSON, with no spaces or
// newlines.
QByteArray embrulhado(const QJsonObject &resultado)
{
    const QJsonObject retorno{{QStringLiteral("resultado"), resultado}};
    const QJsonObject result{{QStringLiteral("return_object"), retorno}};
    return compacto({{QStringLiteral("result"), result}});
}

// Each of these four calls its result builder with that builder's default document.
QByteArray pessoaSemRestricao()
{
    return embrulhado(resultadoPessoaSemRestricao());
}

QByteArray pessoaComRestricoes()
{
    return embrulhado(resultadoPessoaComRestricoes());
}

QByteArray empresa()
{
    return embrulhado(resultadoEmpresa());
}

QByteArray empresaNova()
{
    return embrulhado(resultadoEmpresaNova());
}

// Uses the same top key result, but it holds error true and message in place of return_object.
QByteArray erro(const QString &mensagem)
{
    return compacto({{QStringLiteral("result"),
                      QJsonObject{{QStringLiteral("error"), true}, {QStringLiteral("message"), mensagem}}}});
}

// Adds only CRLF to the bytes given, so "401 Unauthorized" becomes "401 Unauthorized\r\n".
QByteArray recusaAutenticacao(const QByteArray &codigoETexto)
{
    return codigoETexto + "\r\n";
}

// The status number goes into the title and the heading. The title text reads Service Unavailable
// whatever status is passed.
QByteArray paginaHtml(int status)
{
    const QByteArray n = QByteArray::number(status);
    return "<!DOCTYPE html>\n<html><head><title>" + n + " Service Unavailable</title></head>\n<body><h1>" + n
        + "</h1><p>The server is temporarily unable to service your request.</p></body></html>\n";
}

// Clearing comCodigo or comNome leaves out that element. The DOCUMENTO parameter and the two
// optional inputs are always written.
QByteArray produto(const QString &codigo, const QString &nome, bool comCodigo, bool comNome)
{
    QString x = QStringLiteral("<ns2:produto>");
    if (comCodigo)
        x += QStringLiteral("<ns2:codigo>%1</ns2:codigo>").arg(escaparXml(codigo));
    if (comNome)
        x += QStringLiteral("<ns2:nome>%1</ns2:nome>").arg(escaparXml(nome));
    x += QStringLiteral("<ns2:parametro><ns2:nome-parametro>DOCUMENTO</ns2:nome-parametro>"
                        "<ns2:obrigatorio>true</ns2:obrigatorio></ns2:parametro>"
                        "<ns2:insumo-opcional codigo=\"1017\" nome=\"SCORE 12 MESES\" valor-adicional=\"1.25\"/>"
                        "<ns2:insumo-opcional codigo=\"2040\" nome=\"RENDA PRESUMIDA\" valor-adicional=\"0.90\"/>");
    x += QStringLiteral("</ns2:produto>");
    return x.toUtf8();
}

// Products are appended as given, already serialised. Nothing is escaped at this point.
QByteArray listaProdutosXml(const QList<QByteArray> &produtos)
{
    QByteArray x = kEnvelopeInicio;
    x += "<ns2:listarProdutosResponse xmlns:ns2=\"http://webservice.consulta.spcjava.spcbrasil.org/\">"
         "<ns2:produtos>";
    for (const QByteArray &p : produtos)
        x += p;
    x += "</ns2:produtos></ns2:listarProdutosResponse>";
    x += kEnvelopeFim;
    return x;
}

// Each pair is code first, then name, built with produto's default flags.
QByteArray listaProdutos(const QList<QPair<QString, QString>> &codigoENome)
{
    QList<QByteArray> produtos;
    for (const auto &p : codigoENome)
        produtos << produto(p.first, p.second);
    return listaProdutosXml(produtos);
}

QByteArray listaProdutosPadrao()
{
    return listaProdutos({{QStringLiteral("227"), QStringLiteral("SPC MIX MAIS")},
                          {QStringLiteral("243"), QStringLiteral("SPC + SERASA PJ")},
                          {QStringLiteral("12"), QStringLiteral("SPC BRASIL")}});
}

// The escaped text appears twice: as the faultstring, and as the message of the exception in the
// detail.
QByteArray faltaSoap(const QString &texto)
{
    QByteArray x = kEnvelopeInicio;
    x += "<S:Fault xmlns:ns4=\"http://www.w3.org/2003/05/soap-envelope\"><faultcode>S:Server</faultcode>"
         "<faultstring>";
    x += escaparXml(texto).toUtf8();
    x += "</faultstring><detail><ns2:SpcException xmlns:ns2=\"http://webservice.consulta.spcjava.spcbrasil.org/\">"
         "<message>";
    x += escaparXml(texto).toUtf8();
    x += "</message></ns2:SpcException></detail></S:Fault>";
    x += kEnvelopeFim;
    return x;
}

// The product path always gets the standard list, whatever the body. Any other path gets 400, and
// so does a body that is not a JSON object or has no documentoConsumidor.
RespostaFalsa respostaDeTreinamento(const PedidoRecebido &pedido)
{
    if (pedido.caminho == BureauFalso::caminhoProdutos())
        return RespostaFalsa::xml(200, listaProdutosPadrao());
    const QJsonObject corpo = QJsonDocument::fromJson(pedido.corpo).object();
    const QString documento = corpo.value(QStringLiteral("documentoConsumidor")).toString();
    if (pedido.caminho != BureauFalso::caminhoConsulta() || documento.isEmpty())
        return RespostaFalsa::json(400, erro(QStringLiteral("Requisicao invalida")));
    // Type J is checked against the pattern. Anything else, lowercase letters included, gets 400
    // with the document in the message. A valid CNPJ with any letter gets the new company's
    // answer; an all-digit one gets the company founded in 1965. For example, 12ABC34501DE35
    // matches and holds letters.
    if (corpo.value(QStringLiteral("tipoConsumidor")).toString() == QLatin1String("J")) {
        // The bureau takes a CNPJ as its 14 characters, capitals and no punctuation; letters only in the
        // first 12 places, which only the CNPJs given since 2026 have.
        static const QRegularExpression cnpj(QStringLiteral("^[0-9A-Z]{12}[0-9]{2}$"));
        if (!cnpj.match(documento).hasMatch())
            return RespostaFalsa::json(400, erro(QStringLiteral("CNPJ invalido: ") + documento));
        static const QRegularExpression letra(QStringLiteral("[A-Z]"));
        return RespostaFalsa::json(200, embrulhado(documento.contains(letra) ? resultadoEmpresaNova(documento)
                                                                               : resultadoEmpresa(documento)));
    }
    // Any other type, or none, is treated as a person. Only cpfComRestricoes gets the restricted
    // answer; every other document gets the clean one, with that document as its CPF.
    if (documento == QLatin1String(cpfComRestricoes))
        return RespostaFalsa::json(200, embrulhado(resultadoPessoaComRestricoes(documento)));
    return RespostaFalsa::json(200, embrulhado(resultadoPessoaSemRestricao(documento)));
}

} // namespace Testes::RespostasSpc
