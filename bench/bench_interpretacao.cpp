// Interpreting and reporting a large bureau answer, against the bare JSON parse as the floor.
#include "spc_consulta.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sixteen section names, each becoming a top-level member of the answer. Index 3 is protesto, 4
// and 5 are the court sections, and 6 to 13 the cheque-like ones, as ocorrencia uses them.
const char *const kSecoes[] = {"spc", "pendenciaFinanceira", "restricaoFinanceira", "protesto", "acao",
                               "informacaoPoderJudiciario", "ccf", "chequeLojista", "chequeSemFundoVarejo",
                               "chequeSemFundoAchei", "chequeSemFundoAcheiCcf", "contraOrdem", "contumacia",
                               "participacaoFalencia", "alertaDocumento", "consultaRealizada"};

// Parallel to kUfs: both have six entries and are indexed by i % 6, so a city always comes with
// its state.
const char *const kCidades[] = {"SAO PAULO", "CAMPINAS", "RECIFE", "PORTO ALEGRE", "BELO HORIZONTE", "CURITIBA"};
const char *const kUfs[] = {"SP", "SP", "PE", "RS", "MG", "PR"};

QJsonObject cidade(int i)
{
    // The code takes 97 different values, while names cycle over six.
    return QJsonObject{{"codigo", 3550308 + i % 97},
                       {"nome", kCidades[i % 6]},
                       {"estado", QJsonObject{{"siglaUf", kUfs[i % 6]}, {"codigo", 35}}}};
}

// An occurrence with the members the bureau really sends, most of them ignored by the report.
QJsonObject ocorrencia(int secao, int i)
{
    // One day in milliseconds. base steps over up to 1400 days from a fixed instant, and dates go
    // in as doubles because JSON numbers are doubles.
    const qint64 dia = 86400000LL;
    const qint64 base = 1577847600000LL + qint64(i % 1400) * dia;
    const QString associado = QStringLiteral("ASSOCIADO COMERCIAL %1 LTDA").arg(i % 211);
    QJsonObject o{
        {"dataInclusao", double(base + 30 * dia)},
        {"dataVencimento", double(base)},
        {"dataOcorrencia", double(base + 2 * dia)},
        {"valor", 100.0 + (i * 37) % 9000 + 0.45},
        {"nomeAssociado", associado},
        {"nomeEntidade", associado},
        {"contrato", QStringLiteral("CT-%1-%2").arg(secao).arg(i, 8, 10, QLatin1Char('0'))},
        {"compradorFiadorAvalista", "COMPRADOR"},
        {"cidadeAssociado", cidade(i)},
        {"codigoAssociado", 100000 + i},
        {"telefoneAssociado", QJsonObject{{"numeroDdd", 11}, {"numero", 30000000 + i}}},
        {"enderecoAssociado",
         QJsonObject{{"logradouro", QStringLiteral("RUA DAS FLORES %1").arg(i % 900)},
                     {"bairro", "CENTRO"},
                     {"cep", 1000000 + i}}},
        {"registroInstituicaoFinanceira", false},
        {"situacao", QJsonObject{{"codigo", 1}, {"descricao", "ATIVO"}}},
    };
    // Extra members for some sections only: the notary for index 3, suit details for 4 and 5, and
    // count, paragraph and reason for 6 to 13.
    if (secao == 3)
        o.insert("cartorio", QJsonObject{{"nome", QStringLiteral("%1º TABELIONATO DE PROTESTO").arg(1 + i % 9)},
                                        {"cidade", cidade(i)}});
    if (secao == 4 || secao == 5) {
        o.insert("nomeAutor", QStringLiteral("AUTOR DA ACAO %1").arg(i));
        o.insert("vara", QStringLiteral("%1ª VARA CIVEL").arg(1 + i % 12));
        o.insert("valorAcao", 5000.0 + i);
    }
    if (secao >= 6 && secao <= 13) {
        o.insert("quantidade", 1 + i % 5);
        o.insert("alinea", QJsonObject{{"descricao", QString::number(11 + i % 3)}});
        o.insert("motivo", "SEM FUNDOS");
    }
    return o;
}

QByteArray respostaGrande(int ocorrenciasNoTotal)
{
    const int nSecoes = int(sizeof(kSecoes) / sizeof(kSecoes[0]));
    QJsonObject r{
        {"protocolo", QJsonObject{{"numero", 987654321}, {"digito", 2}}},
        {"data", 1709647620000.0},
        {"restricao", true},
        {"operador", QJsonObject{{"codigo", 123456}, {"nome", "LOJA EXEMPLO"}}},
        {"consumidor",
         QJsonObject{{"consumidorPessoaFisica",
                      QJsonObject{{"nome", "MARIA APARECIDA DOS SANTOS"},
                                  {"cpf", QJsonObject{{"numero", "12345678909"}}},
                                  {"situacaoCpf", QJsonObject{{"descricaoSituacao", "REGULAR"}}},
                                  {"dataNascimento", -315619200000.0}}}}},
        {"baseInoperante", QJsonArray{"PROTESTO NACIONAL"}},
        {"mensagemBaseExterna", QJsonArray{QJsonObject{{"descricao", "Base CCF temporariamente indisponível"}}}},
    };
    for (int s = 0; s < nSecoes; ++s) {
        // Spreads the total evenly, with the first sections taking the remainder. For 5000 over 16
        // sections, sections 0 to 7 get 313 and sections 8 to 15 get 312, totalling 5000.
        const int quantas = ocorrenciasNoTotal / nSecoes + (s < ocorrenciasNoTotal % nSecoes ? 1 : 0);
        QJsonArray lista;
        double total = 0;
        for (int i = 0; i < quantas; ++i) {
            // s * 1000 + i keeps occurrences of different sections apart as long as a section
            // holds at most 1000.
            const QJsonObject o = ocorrencia(s, s * 1000 + i);
            total += o.value("valor").toDouble();
            lista.append(o);
        }
        // The detail key is "detalhe" followed by the capitalised section name; for example,
        // "protesto" gives "detalheProtesto".
        QJsonObject secao{{"resumo", QJsonObject{{"quantidadeTotal", quantas}, {"valorTotal", total}}},
                          {QStringLiteral("detalhe") + QChar(QLatin1Char(kSecoes[s][0])).toUpper()
                               + QString::fromLatin1(kSecoes[s] + 1),
                           lista}};
        if (s == nSecoes - 1)
            secao.insert("quantidadeDiasConsultados", 90);
        r.insert(QString::fromLatin1(kSecoes[s]), secao);
    }
    const QJsonObject envelope{{"result", QJsonObject{{"return_object", QJsonObject{{"resultado", r}}}}}};
    // Compact output, so the size printed as "resposta" is the bytes actually parsed.
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Takes a copy and sorts it, then returns the middle element. With 31 runs that is index 15, and
// an even count gives the upper of the two middle values.
double mediana(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

template <typename F>
double medir(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric or zero argument gives toInt 0, which qMax raises to one run.
    const int vezes = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 31;

    const QByteArray bytes = respostaGrande(5000);
    // Interpreted once outside the timing, both to check the answer and to give html a fixed
    // input, so the html timing covers the report alone.
    const ConsultaCredito::Resultado resultado = ConsultaCredito::interpretar(200, bytes);
    // One table is expected for each of the sixteen sections.
    if (!resultado.ok || resultado.quadros.size() != 16) {
        std::fprintf(stderr, "the answer was not understood: %s\n", qPrintable(resultado.mensagem));
        return 1;
    }
    ConsultaCredito::Consulta consulta;
    consulta.nome = QStringLiteral("Maria A. Santos");
    consulta.documento = QStringLiteral("12345678909");
    consulta.tipo = QStringLiteral("F");
    consulta.ambiente = QStringLiteral("producao");
    consulta.autorizacaoData = QStringLiteral("2024-03-04");
    consulta.autorizacaoForma = QStringLiteral("ficha");
    consulta.consultadoEm = QStringLiteral("2024-03-05 11:07:30");

    // Interleaved, so that a busy moment of the machine weighs on all three alike; results go into a sink
    // so that no run can be optimised away.
    qint64 sink = 0;
    std::vector<double> parse, interp, rel;
    // Each round runs parse, interpret and html in turn, so all three share the same moments of
    // the machine.
    for (int i = 0; i < vezes; ++i) {
        parse.push_back(medir([&] { sink += QJsonDocument::fromJson(bytes).object().size(); }));
        interp.push_back(medir([&] { sink += ConsultaCredito::interpretar(200, bytes).quadros.size(); }));
        rel.push_back(medir([&] { sink += ConsultaCredito::html(resultado, consulta, consulta.nome).size(); }));
    }
    const double piso = mediana(parse);
    const double tInterp = mediana(interp);
    const double tHtml = mediana(rel);

    std::printf("resposta: %.2f MB\n", bytes.size() / (1024.0 * 1024.0));
    std::printf("fromJson: %.2f ms\n", piso);
    std::printf("interpretar: %.2f ms\n", tInterp);
    std::printf("html: %.3f ms\n", tHtml);
    std::printf("interpretar_ratio: %.2fx\n", tInterp / piso);
    // For example, 20 ms to interpret plus 2 ms of html over a 10 ms parse gives 2.20x.
    std::printf("interpretar_html_ratio: %.2fx\n", (tInterp + tHtml) / piso);
    // A zero sink means no run produced anything, which counts as failure.
    return sink == 0 ? 1 : 0;
}
