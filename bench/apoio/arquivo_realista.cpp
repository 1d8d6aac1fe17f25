/*
 * Fills the local consultations database with synthetic but plausible rows for benchmarks, and
 * offers helpers to delete that database and to time code. encher draws every field from one
 * seeded generator, including a full JSON answer built from the test fixtures. It stores each row
 * through Consultas::gravar inside a single transaction, then reports size and timing. A seed
 * reproduces the same archive only while the order of the draws stays unchanged. alternar
 * interleaves two actions and returns the medians of their wall and CPU times.
 */
#include "arquivo_realista.h"

#include "medicao.h"

#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "respostas_spc.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace ArquivoRealista {

namespace {

// Pools for sortear; the person names carry accents and are read as UTF-8, while the shop-style
// lists are ASCII.
const char *const kNomes[] = {
    "Maria", "José", "Ana", "João", "Antônio", "Francisca", "Carlos", "Paulo", "Adriana", "Lucas", "Juliana",
    "Márcia", "Ângela", "Luís", "Fernanda", "Raimundo", "Patrícia", "Sebastião", "Aline", "Rafael", "Camila",
    "Pedro", "Luciana", "Marcos", "Sandra", "Gabriel", "Letícia", "Daniel", "Cláudia", "Rodrigo", "Bruna", "Thiago",
    "Vanessa", "Édson", "Simone", "Wellington", "Débora", "Gustavo", "Rosângela", "Fábio", "Conceição", "Inês",
};
const char *const kSobrenomes[] = {
    "Silva", "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira", "Alves", "Pereira", "Lima", "Gomes", "Costa",
    "Ribeiro", "Martins", "Carvalho", "Almeida", "Lopes", "Soares", "Fernandes", "Vieira", "Barbosa", "Rocha",
    "Dias", "Nascimento", "Andrade", "Moreira", "Nunes", "Marques", "Machado", "Mendes", "Freitas", "Cardoso",
    "Ramos", "Gonçalves", "Santana", "Teixeira", "Araújo", "Monteiro", "Cavalcanti", "Batista", "Queiroz",
    "D'Ávila", "Simões", "Conceição", "Magalhães", "Brandão",
};
const char *const kRamos[] = {
    "Comércio de Alimentos Ltda", "Materiais de Construção ME", "Transportes Eireli", "Calçados Ltda",
    "Auto Peças ME", "Distribuidora S.A.", "Confecções Ltda", "Farmácia ME", "Serviços Contábeis Ltda",
    "Mercadinho ME",
};
const char *const kAssociados[] = {
    "MAGAZINE CENTRAL LTDA", "LOJAS BOA COMPRA", "FINANCEIRA RAPIDA S.A.", "MOVEIS BOM PRECO", "CASA DAS TINTAS LTDA",
    "BANCO EXEMPLO S.A.", "CALCADOS PASSO FIRME", "OTICA VISAO CLARA", "MERCADO SAO JORGE", "AUTO PECAS DO ZE",
    "CONFECCOES ESTRELA", "ELETRO LAR UTILIDADES",
};
const char *const kCidades[][2] = {
    {"SAO PAULO", "SP"}, {"BELO HORIZONTE", "MG"}, {"FORTALEZA", "CE"}, {"RECIFE", "PE"}, {"CURITIBA", "PR"},
    {"PORTO ALEGRE", "RS"}, {"SALVADOR", "BA"}, {"GOIANIA", "GO"}, {"CAMPINAS", "SP"}, {"LONDRINA", "PR"},
};

// N comes from the array type, so g.bounded(N) yields an index from 0 to N-1 and no size is passed
// by hand.
template <typename T, int N>
const T &sortear(QRandomGenerator &g, const T (&lista)[N])
{
    return lista[g.bounded(N)];
}

QString digitos(QRandomGenerator &g, int n)
{
    // Each of the n characters is a digit from 0 to 9, so leading zeros occur.
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar('0' + g.bounded(10));
    return s;
}

QString cpfValido(QRandomGenerator &g)
{
    // Nine random digits, then two check digits modulo 11, with weights 10..2 and then 11..2; a
    // remainder of 10 becomes 0. With nine 1s: 54 × 10 % 11 = 1, then 65 × 10 % 11 = 1, giving
    // 11111111111.
    QString s = digitos(g, 9);
    for (int k = 9; k <= 10; ++k) {
        int soma = 0;
        for (int i = 0; i < k; ++i)
            soma += s.at(i).digitValue() * (k + 1 - i);
        const int r = soma * 10 % 11;
        s += QChar('0' + (r == 10 ? 0 : r));
    }
    return s;
}

QString cnpjValido(QRandomGenerator &g)
{
    static const int pesos[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    // Eight random digits, 000 and a last digit from 1 to 3 make twelve. The first check digit
    // uses pesos from its second entry (5,4,3,2,9,...,2), the second check digit uses pesos from
    // its first entry (6,5,...,2). A remainder below 2 gives 0, otherwise 11 minus the remainder.
    QString s = digitos(g, 8) + QStringLiteral("000") + QChar('1' + g.bounded(3));
    for (int k = 12; k <= 13; ++k) {
        int soma = 0;
        for (int i = 0; i < k; ++i)
            soma += s.at(i).digitValue() * pesos[i + 13 - k];
        const int r = soma % 11;
        s += QChar('0' + (r < 2 ? 0 : 11 - r));
    }
    return s;
}

QString nome(QRandomGenerator &g, bool empresa)
{
    // Two surnames are drawn even for a company, which then gets a line of business instead of a
    // first name.
    const QString sobrenomes = QString::fromUtf8(sortear(g, kSobrenomes)) + QLatin1Char(' ')
        + QString::fromUtf8(sortear(g, kSobrenomes));
    const QString n = empresa ? sobrenomes + QLatin1Char(' ') + QString::fromUtf8(sortear(g, kRamos))
                              : QString::fromUtf8(sortear(g, kNomes)) + QLatin1Char(' ') + sobrenomes;
    // Names typed in capitals, as many shops do.
    return g.bounded(4) == 0 ? n.toUpper() : n;
}

// Milliseconds since the epoch; the callers store it as a double, the JSON number type.
qint64 epoch(const QDateTime &quando)
{
    return quando.toMSecsSinceEpoch();
}

QJsonObject cidade(QRandomGenerator &g)
{
    // Each city row holds the name, then the state abbreviation.
    const auto &c = sortear(g, kCidades);
    return {{QStringLiteral("nome"), QString::fromLatin1(c[0])},
            {QStringLiteral("estado"), QJsonObject{{QStringLiteral("siglaUf"), QString::fromLatin1(c[1])}}}};
}

// The fixture's answer for this kind of case, with this row's person, protocol, time and history.
QByteArray resposta(QRandomGenerator &g, const ConsultaCredito::Consulta &c, const QDateTime &quando, int digito)
{
    // Companies get the company fixture whatever c.restricao says; persons get one of two fixtures
    // chosen by c.restricao.
    const bool empresa = c.tipo == QLatin1String("J");
    QJsonObject r = empresa          ? Testes::RespostasSpc::resultadoEmpresa(c.documento)
                    : c.restricao   ? Testes::RespostasSpc::resultadoPessoaComRestricoes(c.documento)
                                    : Testes::RespostasSpc::resultadoPessoaSemRestricao(c.documento);
    // left(10) takes the ten digits before the hyphen, e.g. "1700000000-7" gives 1700000000; the
    // check digit goes in its own field.
    r[QStringLiteral("protocolo")] = QJsonObject{{QStringLiteral("numero"), c.protocolo.left(10).toDouble()},
                                                 {QStringLiteral("digito"), digito}};
    r[QStringLiteral("data")] = double(epoch(quando));
    r[QStringLiteral("restricao")] = c.restricao;

    QJsonObject consumidor = r.value(QStringLiteral("consumidor")).toObject();
    const QString chave = empresa ? QStringLiteral("consumidorPessoaJuridica") : QStringLiteral("consumidorPessoaFisica");
    QJsonObject pessoa = consumidor.value(chave).toObject();
    pessoa[empresa ? QStringLiteral("razaoSocial") : QStringLiteral("nome")] = c.nome.toUpper();
    pessoa[QStringLiteral("endereco")] = QJsonObject{
        {QStringLiteral("logradouro"), QStringLiteral("RUA ") + QString::fromUtf8(sortear(g, kSobrenomes)).toUpper()},
        {QStringLiteral("numero"), QString::number(g.bounded(1, 3000))},
        {QStringLiteral("bairro"), QStringLiteral("CENTRO")},
        {QStringLiteral("cep"), digitos(g, 8)},
        {QStringLiteral("cidade"), cidade(g)}};
    // bounded excludes its upper limit, so the area code runs from 11 to 98.
    pessoa[QStringLiteral("telefone")] = QJsonObject{{QStringLiteral("numeroDdd"), g.bounded(11, 99)},
                                                     {QStringLiteral("numero"), g.bounded(30000000, 999999999)}};
    if (!empresa) {
        pessoa[QStringLiteral("nomeMae")] = QString::fromUtf8(sortear(g, kNomes)).toUpper() + QLatin1Char(' ')
            + QString::fromUtf8(sortear(g, kSobrenomes)).toUpper();
        // Birth years run from 1945 to 2004, and days are capped at 28 so that every month is
        // valid. The time is 03:00 UTC.
        pessoa[QStringLiteral("dataNascimento")] =
            double(epoch(QDateTime(QDate(1945 + g.bounded(60), 1 + g.bounded(12), 1 + g.bounded(28)), QTime(3, 0), Qt::UTC)));
    }
    consumidor[chave] = pessoa;
    r[QStringLiteral("consumidor")] = consumidor;

    // Only persons with a restriction get debts. Each gets 1 to 4 of 20.00 to 8999.99, due 60 to
    // 1499 days before the query and included 10 to 89 days after falling due; the summary totals
    // them.
    if (c.restricao && !empresa) {
        QJsonObject spc = r.value(QStringLiteral("spc")).toObject();
        QJsonArray detalhes;
        double total = 0;
        for (int i = 0, n = 1 + g.bounded(4); i < n; ++i) {
            const double valor = g.bounded(2000, 900000) / 100.0;
            total += valor;
            const QDateTime vencimento = quando.addDays(-g.bounded(60, 1500));
            detalhes.append(QJsonObject{{QStringLiteral("dataInclusao"), double(epoch(vencimento.addDays(g.bounded(10, 90))))},
                                        {QStringLiteral("dataVencimento"), double(epoch(vencimento))},
                                        {QStringLiteral("valor"), valor},
                                        {QStringLiteral("nomeAssociado"), QString::fromLatin1(sortear(g, kAssociados))},
                                        {QStringLiteral("cidadeAssociado"), cidade(g)},
                                        {QStringLiteral("contrato"), digitos(g, 9)}});
        }
        spc[QStringLiteral("detalheSpc")] = detalhes;
        spc[QStringLiteral("resumo")] = QJsonObject{{QStringLiteral("quantidadeTotal"), int(detalhes.size())},
                                                     {QStringLiteral("valorTotal"), total}};
        r[QStringLiteral("spc")] = spc;
    }

    // Other shops' queries of the same person, as the bureau lists them.
    QJsonArray consultas;
    // 12 to 36 queries, spread from one hour to 90 days before, matching the 90 in
    // quantidadeDiasConsultados.
    for (int i = 0, n = g.bounded(12, 37); i < n; ++i) {
        consultas.append(QJsonObject{{QStringLiteral("dataConsulta"), double(epoch(quando.addSecs(-g.bounded(3600, 7776000))))},
                                     {QStringLiteral("nomeAssociado"), QString::fromLatin1(sortear(g, kAssociados))},
                                     {QStringLiteral("cidadeAssociado"), cidade(g)}});
    }
    r[QStringLiteral("consultaRealizada")] =
        QJsonObject{{QStringLiteral("resumo"), QJsonObject{{QStringLiteral("quantidadeTotal"), int(consultas.size())},
                                                           {QStringLiteral("valorTotal"), 0}}},
                    {QStringLiteral("quantidadeDiasConsultados"), 90},
                    {QStringLiteral("detalheConsultaRealizada"), consultas}};
    return Testes::RespostasSpc::embrulhado(r);
}

} // namespace

bool encher(int n, quint32 semente, Resumo *resumo)
{
    QRandomGenerator g(semente);
    QElapsedTimer relogio;
    relogio.start();
    // Each compression takes and gives back a large buffer; without this the heap is shrunk and grown again
    // at every row, which on this machine costs more than the rest of the fill.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    // In UTC: a local time would make Qt read the time-zone rules at every step.
    const QDateTime inicio(QDate(2019, 1, 7), QTime(8, 0), Qt::UTC);
    // All rows go into one transaction rather than one commit per gravar. A failure rolls every
    // row back and returns false.
    if (!QSqlDatabase::database().transaction())
        return false;
    for (int i = 0; i < n; ++i) {
        ConsultaCredito::Consulta c;
        // Two rows in ten are companies, one in twenty uses the training environment, and one in
        // three has a restriction.
        const bool empresa = g.bounded(10) < 2;
        c.tipo = empresa ? QStringLiteral("J") : QStringLiteral("F");
        c.nome = nome(g, empresa);
        c.documento = empresa ? cnpjValido(g) : cpfValido(g);
        c.produto = empresa ? QStringLiteral("644") : QStringLiteral("643");
        c.ambiente = g.bounded(20) == 0 ? QStringLiteral("treinamento") : QStringLiteral("producao");
        const int digito = g.bounded(10);
        // Protocol numbers count up from 1700000000, so they are unique within a fill; the check
        // digit is random.
        c.protocolo = QStringLiteral("%1-%2").arg(qint64(1700000000) + i).arg(digito);
        c.restricao = g.bounded(3) == 0;
        // About 80 consultations a working week, over the years an archive of this size spans.
        const QDateTime quando = inicio.addSecs(qint64(i) * 1800 + g.bounded(1500));
        c.autorizacaoData = quando.date().addDays(-g.bounded(10)).toString(Qt::ISODate);
        // Needs formasDeAutorizacao to hold at least five entries; the first member of the chosen
        // pair is stored.
        c.autorizacaoForma = ConsultaCredito::formasDeAutorizacao().at(g.bounded(5)).first;
        c.usuario = g.bounded(2) ? QStringLiteral("caixa") : QStringLiteral("gerente");
        c.consultadoEm = quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QByteArray bruta = resposta(g, c, quando, digito);
        QString erro;
        if (Consultas::gravar(c, bruta, &erro) <= 0) {
            std::fprintf(stderr, "gravar %d: %s\n", i, qPrintable(erro));
            QSqlDatabase::database().rollback();
            // The trim threshold goes back to glibc's 128 KiB default on every exit path.
            mallopt(M_TRIM_THRESHOLD, 128 * 1024);
            return false;
        }
    }
    const bool ok = QSqlDatabase::database().commit();
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    if (!ok)
        return false;
    // A TRUNCATE checkpoint moves the write-ahead log into the main file and empties it, so the
    // file size read below counts every row.
    QSqlQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).exec();
    if (resumo) {
        QSqlQuery media;
        // Average length, in characters, of the stored compressed and Base64-encoded answers. On
        // an empty table avg returns NULL, which reads as 0.
        media.exec(QStringLiteral("SELECT avg(length(resposta_gz_b64)) FROM consultas"));
        resumo->linhas = n;
        resumo->bytesPorResposta = media.next() ? media.value(0).toDouble() : 0;
        // Dividing bytes by 1048576 gives mebibytes.
        resumo->megabytesDoBanco = QFileInfo(DbLocal::caminhoDb()).size() / 1048576.0;
        resumo->segundos = relogio.elapsed() / 1000.0;
    }
    return true;
}

void apagarBanco()
{
    // The connection is closed before the db folder beside the executable is removed, so no open
    // handle keeps using the deleted files.
    Medicao::fecharBanco();
    QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/db")).removeRecursively();
}

double mediana(QList<double> valores)
{
    // An empty list gives 0. For an even count the upper middle is taken: {4, 1, 3, 2} sorts to
    // {1, 2, 3, 4}, and index 2 yields 3.
    if (valores.isEmpty())
        return 0;
    std::sort(valores.begin(), valores.end());
    return valores.at(valores.size() / 2);
}

using Medicao::cpuMs;

Par alternar(int vezes, const std::function<void()> &antes, const std::function<void()> &acao,
             const std::function<void()> &piso)
{
    // Each round runs antes untimed, then acao, then piso, so both actions see the same machine
    // state. Wall time is nsecsElapsed in milliseconds; CPU time is the difference of two cpuMs
    // readings.
    QList<double> a, b, ac, bc;
    for (int i = 0; i < vezes; ++i) {
        antes();
        QElapsedTimer t;
        double c = cpuMs();
        t.start();
        acao();
        a << t.nsecsElapsed() / 1e6;
        ac << cpuMs() - c;
        c = cpuMs();
        t.restart();
        piso();
        b << t.nsecsElapsed() / 1e6;
        bc << cpuMs() - c;
    }
    // The four medians come in the order acao wall, piso wall, acao CPU, piso CPU. With vezes at 0
    // all four are 0.
    return {mediana(a), mediana(b), mediana(ac), mediana(bc)};
}

} // namespace ArquivoRealista
