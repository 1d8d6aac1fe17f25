// How fast the consultation archive records, lists, searches and loads, against a bare query of the same rows.
// Usage: bench_consultas [N]   (N consultations, default 100000)
#include "formato/resposta_guardada.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Runs per measurement; an odd count gives mediana a true middle value.
const int kRepeticoes = 7;

// Takes the list by value and sorts the copy, then picks index size/2: 7 values give the 4th
// smallest, an even count the upper of the two middle ones, and an empty list 0.
double mediana(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// Wall-clock median in milliseconds of kRepeticoes back-to-back runs of acao.
double medianaMs(const std::function<void()> &acao)
{
    QList<double> tempos;
    for (int i = 0; i < kRepeticoes; ++i) {
        QElapsedTimer t;
        t.start();
        acao();
        tempos << t.nsecsElapsed() / 1e6;
    }
    return mediana(tempos);
}

// The measured call and its floor run in turns, so a busy moment of the machine weighs on both alike.
QPair<double, double> medianasAlternadas(const std::function<void()> &acao, const std::function<void()> &piso)
{
    // a gets the measured call and b the floor; each iteration times one of each with the same
    // timer restarted between them.
    QList<double> a, b;
    for (int i = 0; i < kRepeticoes; ++i) {
        QElapsedTimer t;
        t.start();
        acao();
        a << t.nsecsElapsed() / 1e6;
        t.restart();
        piso();
        b << t.nsecsElapsed() / 1e6;
    }
    return {mediana(a), mediana(b)};
}

// Leaves no archive from an earlier run, so the ids written by gravarTudo start at 1. The
// connection is fetched without opening and closed, and its temporary handle is gone before
// removeDatabase; "db" and "db-backup" beside the executable are removed whether folders or files.
void apagarDados()
{
    QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection), false).close();
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
    for (const char *nome : {"db", "db-backup"}) {
        const QString caminho = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(nome);
        if (QFileInfo(caminho).isDir())
            QDir(caminho).removeRecursively();
        else
            QFile::remove(caminho);
    }
}

// Name parts with accents, read with fromUtf8; the draws mix them into three-word names.
const char *const kNomes[] = {
    "Maria", "José", "Ana", "João", "Antônio", "Francisca", "Carlos", "Paulo", "Adriana", "Lucas", "Juliana",
    "Márcia", "Ângela", "Luís", "Fernanda", "Raimundo", "Patrícia", "Sebastião", "Aline", "Rafael", "Camila",
    "Pedro", "Luciana", "Marcos", "Sandra", "Gabriel", "Letícia", "Daniel", "Cláudia", "Rodrigo", "Bruna", "Thiago",
    "Vanessa", "Edson", "Simone", "Wellington", "Débora", "Gustavo", "Rosângela", "Fábio",
};
const char *const kSobrenomes[] = {
    "Silva", "Santos", "Oliveira", "Souza", "Rodrigues", "Ferreira", "Alves", "Pereira", "Lima", "Gomes", "Costa",
    "Ribeiro", "Martins", "Carvalho", "Almeida", "Lopes", "Soares", "Fernandes", "Vieira", "Barbosa", "Rocha",
    "Dias", "Nascimento", "Andrade", "Moreira", "Nunes", "Marques", "Machado", "Mendes", "Freitas", "Cardoso",
    "Ramos", "Gonçalves", "Santana", "Teixeira", "Araújo", "Monteiro", "Cavalcanti", "Batista", "Queiroz",
};
const char *const kRamos[] = {
    "Comércio de Alimentos Ltda", "Materiais de Construção ME", "Transportes Eireli", "Calçados Ltda",
    "Auto Peças ME", "Distribuidora S.A.", "Confecções Ltda", "Farmácia ME", "Serviços Contábeis Ltda",
    "Mercadinho ME",
};
// Creditor names in plain ASCII, read with fromLatin1.
const char *const kCredores[] = {
    "BANCO DO BRASIL SA", "CAIXA ECONOMICA FEDERAL", "LOJAS RENNER SA", "MAGAZINE LUIZA SA", "CLARO SA",
    "VIVO TELEFONICA", "CEMIG DISTRIBUICAO", "SABESP", "BANCO BRADESCO SA", "ITAU UNIBANCO SA",
    "CASAS BAHIA", "NUBANK PAGAMENTOS", "COPEL", "ENEL CE", "CREDIARIO PAGUE MENOS",
};
// kCidades and kUfs are parallel: one index gives a city and its state, so both must keep the same
// length and order.
const char *const kCidades[] = {"SAO PAULO", "BELO HORIZONTE", "FORTALEZA", "RECIFE", "CURITIBA", "PORTO ALEGRE",
                                "SALVADOR", "GOIANIA", "CAMPINAS", "JUIZ DE FORA", "LONDRINA", "NATAL"};
const char *const kUfs[] = {"SP", "MG", "CE", "PE", "PR", "RS", "BA", "GO", "SP", "MG", "PR", "RN"};

// N comes from the array type, so bounded(N) draws an index from 0 to N-1.
template <typename T, int N>
const char *sortear(QRandomGenerator &g, T (&lista)[N])
{
    return lista[g.bounded(N)];
}

// Nine random digits and two check digits by a modulo-11 rule: each check digit weighs the digits
// before it from k+1 down to 2, takes sum*10 mod 11 and turns 10 into 0. With nine 1s the first
// sum is 54 and 540 mod 11 is 1; the second is 63+2=65 and 650 mod 11 is 1, giving 11111111111.
QString cpfValido(QRandomGenerator &g)
{
    int d[11];
    for (int i = 0; i < 9; ++i)
        d[i] = g.bounded(10);
    for (int k = 9; k <= 10; ++k) {
        int soma = 0;
        for (int i = 0; i < k; ++i)
            soma += d[i] * (k + 1 - i);
        const int r = soma * 10 % 11;
        d[k] = r == 10 ? 0 : r;
    }
    QString s;
    for (int x : d)
        s += QChar('0' + x);
    return s;
}

// Eight random digits, then 0001 to 0003 as the next four, then two modulo-11 check digits where a
// remainder under 2 gives 0 and any other gives 11 minus it.
QString cnpjValido(QRandomGenerator &g)
{
    static const int pesos[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int d[14];
    for (int i = 0; i < 8; ++i)
        d[i] = g.bounded(10);
    d[8] = 0;
    d[9] = 0;
    d[10] = 0;
    d[11] = 1 + g.bounded(3);
    for (int k = 12; k <= 13; ++k) {
        int soma = 0;
        for (int i = 0; i < k; ++i)
            soma += d[i] * pesos[i + 13 - k];
        const int r = soma % 11;
        d[k] = r < 2 ? 0 : 11 - r;
    }
    QString s;
    for (int x : d)
        s += QChar('0' + x);
    return s;
}

QString dinheiro(QRandomGenerator &g)
{
    // bounded(2000, 2500000) draws cents from 2000 to 2499999, so amounts run from "20.00" to
    // "24999.99".
    return QString::number(g.bounded(2000, 2500000) / 100.0, 'f', 2);
}

// A bureau-like JSON answer of about 3 KB whose content changes from row to row.
QByteArray resposta(QRandomGenerator &g, const ConsultaCredito::Consulta &c, const QDateTime &quando)
{
    // Only "F" counts as a person; any other tipo writes the company fields.
    const bool pf = c.tipo == QLatin1String("F");
    // One city index for the whole answer, so the address and every pending item name the same
    // city and state.
    const int cidade = g.bounded(int(sizeof(kCidades) / sizeof(kCidades[0])));
    QString j;
    // Capacity reserved up front for the whole text, which the appends below grow to about 3 KB.
    j.reserve(3600);
    // The protocolo is split around its last two characters: "1000000000-7" gives numero
    // "1000000000" and digito "7".
    j += QStringLiteral("{\"protocolo\":{\"numero\":\"%1\",\"digito\":\"%2\"},\"dataHoraConsulta\":\"%3\",")
             .arg(c.protocolo.left(c.protocolo.size() - 2), c.protocolo.right(1),
                  quando.toString(Qt::ISODateWithMs));
    j += QStringLiteral("\"solicitante\":{\"codigoOperador\":\"OPER%1\",\"produto\":\"%2\"},")
             .arg(g.bounded(100, 999))
             .arg(c.produto);
    j += QStringLiteral("\"consumidor\":{\"%1\":{\"nome\":\"%2\",\"%3\":{\"numero\":\"%4\"},"
                        "\"dataNascimento\":\"%5\",\"situacao\":{\"descricaoSituacao\":\"REGULAR\","
                        "\"dataSituacao\":\"%6\"},\"endereco\":{\"logradouro\":\"RUA %7\",\"numero\":\"%8\","
                        "\"bairro\":\"CENTRO\",\"cep\":\"%9\",")
             .arg(pf ? QStringLiteral("consumidorPessoaFisica") : QStringLiteral("consumidorPessoaJuridica"),
                  c.nome.toUpper(), pf ? QStringLiteral("cpf") : QStringLiteral("cnpj"), c.documento,
                  QDate(1950 + g.bounded(55), 1 + g.bounded(12), 1 + g.bounded(28)).toString(Qt::ISODate),
                  QDate(2015 + g.bounded(8), 1 + g.bounded(12), 1 + g.bounded(28)).toString(Qt::ISODate),
                  QString::fromUtf8(sortear(g, kSobrenomes)).toUpper(), QString::number(g.bounded(1, 4000)),
                  QString::number(g.bounded(10000000, 99999999)));
    j += QStringLiteral("\"cidade\":{\"nome\":\"%1\",\"estado\":{\"siglaUf\":\"%2\"}}},\"telefone\":"
                        "{\"numeroDdd\":%3,\"numero\":%4}}},")
             .arg(QString::fromLatin1(kCidades[cidade]), QString::fromLatin1(kUfs[cidade]))
             .arg(g.bounded(11, 99))
             .arg(g.bounded(30000000, 999999999));

    // Only rows with restricao get pending items, one to six of them.
    const int pendencias = c.restricao ? 1 + g.bounded(6) : 0;
    double total = 0;
    QString detalhes;
    for (int i = 0; i < pendencias; ++i) {
        const QString valor = dinheiro(g);
        // The total adds the same rounded strings written into the items, so valorTotal agrees
        // with their sum to the cent.
        total += valor.toDouble();
        // The first item gets no leading comma and later ones get one, so the array stays valid
        // JSON.
        detalhes += QStringLiteral("%1{\"dataOcorrencia\":\"%2\",\"dataInclusao\":\"%3\",\"valorPendencia\":%4,"
                                   "\"contrato\":\"%5\",\"nomeAssociado\":\"%6\",\"cidadeAssociado\":\"%7\","
                                   "\"ufAssociado\":\"%8\",\"naturezaOcorrencia\":\"FI\"}")
                        .arg(i ? QStringLiteral(",") : QString(),
                             QDate(2018 + g.bounded(6), 1 + g.bounded(12), 1 + g.bounded(28)).toString(Qt::ISODate),
                             QDate(2019 + g.bounded(5), 1 + g.bounded(12), 1 + g.bounded(28)).toString(Qt::ISODate),
                             valor, QString::number(g.bounded(100000000, 999999999)),
                             QString::fromLatin1(sortear(g, kCredores)), QString::fromLatin1(kCidades[cidade]),
                             QString::fromLatin1(kUfs[cidade]));
    }
    j += QStringLiteral("\"pendenciaFinanceira\":{\"resumo\":{\"quantidadeTotal\":%1,\"valorTotal\":%2},"
                        "\"detalhePendenciaFinanceira\":[%3]},")
             .arg(pendencias)
             .arg(QString::number(total, 'f', 2), detalhes);

    // Earlier queries by other shops fill the rest, as the bureau lists them.
    QString consultas;
    int n = 0;
    // Filler entries are added until the text so far reaches 2900 characters; the closing part
    // appended after brings the answer to about 3 KB, and the entry count n goes into
    // quantidadeTotal.
    while (j.size() + consultas.size() < 2900) {
        consultas += QStringLiteral("%1{\"dataConsulta\":\"%2\",\"nomeAssociado\":\"%3\",\"cidadeAssociado\":\"%4\","
                                    "\"ufAssociado\":\"%5\",\"origemAssociado\":\"CDL %6\"}")
                         .arg(n++ ? QStringLiteral(",") : QString(),
                              quando.addDays(-g.bounded(1, 900)).toString(Qt::ISODate),
                              QString::fromLatin1(sortear(g, kCredores)), QString::fromLatin1(sortear(g, kCidades)),
                              QString::fromLatin1(sortear(g, kUfs)), QString::fromLatin1(sortear(g, kCidades)));
    }
    j += QStringLiteral("\"consultaRealizada\":{\"resumo\":{\"quantidadeTotal\":%1},\"detalheConsultaRealizada\":[%2]},"
                        "\"chequeSemFundo\":{\"resumo\":{\"quantidadeTotal\":0,\"valorTotal\":0}},"
                        "\"protesto\":{\"resumo\":{\"quantidadeTotal\":0,\"valorTotal\":0}}}")
             .arg(n)
             .arg(consultas);
    // Built as QString and returned as UTF-8, so each accented letter of a name takes more than
    // one byte.
    return j.toUtf8();
}

// What a recording yields: seconds spent in archive calls, raw answer bytes, and whether every
// step went through.
struct Gravacao {
    double segundos = 0;
    qint64 bytesRespostas = 0;
    bool ok = true;
};

Gravacao gravarTudo(int n)
{
    // A fixed seed makes every run write the same archive.
    QRandomGenerator g(20240305);
    Gravacao r;
    const QDateTime inicio(QDate(2021, 1, 4), QTime(8, 0));
    // nanos adds up only the begin, each gravar and the commit; building names and answers stays
    // out of the rate.
    qint64 nanos = 0;
    QElapsedTimer total;
    total.start();
    // All rows go into one transaction of the default connection; a failure to begin ends the
    // recording with ok false.
    if (!QSqlDatabase::database().transaction()) {
        std::fprintf(stderr, "transaction falhou\n");
        r.ok = false;
        return r;
    }
    nanos += total.nsecsElapsed();
    for (int i = 0; i < n; ++i) {
        ConsultaCredito::Consulta c;
        // About 3 rows in 10 are companies with a CNPJ and product 644, the rest persons with a
        // CPF and product 643.
        const bool empresa = g.bounded(10) < 3;
        c.tipo = empresa ? QStringLiteral("J") : QStringLiteral("F");
        if (empresa) {
            c.nome = QString::fromUtf8(sortear(g, kSobrenomes)) + QLatin1Char(' ')
                + QString::fromUtf8(sortear(g, kSobrenomes)) + QLatin1Char(' ') + QString::fromUtf8(sortear(g, kRamos));
            c.documento = cnpjValido(g);
            c.produto = QStringLiteral("644");
        } else {
            c.nome = QString::fromUtf8(sortear(g, kNomes)) + QLatin1Char(' ')
                + QString::fromUtf8(sortear(g, kSobrenomes)) + QLatin1Char(' ') + QString::fromUtf8(sortear(g, kSobrenomes));
            c.documento = cpfValido(g);
            c.produto = QStringLiteral("643");
        }
        // One name in four is stored in capitals, one row in twenty goes to the training
        // environment.
        if (g.bounded(4) == 0)
            c.nome = c.nome.toUpper();
        c.ambiente = g.bounded(20) == 0 ? QStringLiteral("treinamento") : QStringLiteral("producao");
        // Protocols count up from 1000000000 by row, with one random digit after the dash.
        c.protocolo = QStringLiteral("%1-%2").arg(qint64(1000000000) + i).arg(g.bounded(10));
        c.restricao = g.bounded(3) == 0;
        // Rows are 900 s apart plus up to 599 s, so consultado_em rises strictly with the id: row
        // 0 falls between 08:00:00 and 08:09:59, row 1 between 08:15:00 and 08:24:59.
        const QDateTime quando = inicio.addSecs(qint64(i) * 900 + g.bounded(600));
        c.autorizacaoData = quando.date().addDays(-g.bounded(30)).toString(Qt::ISODate);
        // Needs formasDeAutorizacao to hold at least five entries; only the first member of each
        // pair is stored.
        c.autorizacaoForma = ConsultaCredito::formasDeAutorizacao().at(g.bounded(5)).first;
        c.usuario = g.bounded(2) ? QStringLiteral("caixa") : QStringLiteral("gerente");
        c.consultadoEm = quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QByteArray bruta = resposta(g, c, quando);
        r.bytesRespostas += bruta.size();

        QElapsedTimer t;
        t.start();
        QString erro;
        // Only the archive call is timed. The returned id must equal i+1, which holds on an
        // archive emptied beforehand; any other value, a failure included, stops the recording.
        const qint64 id = Consultas::gravar(c, bruta, &erro);
        nanos += t.nsecsElapsed();
        if (id != i + 1) {
            std::fprintf(stderr, "gravar %d: %s\n", i, qPrintable(erro));
            r.ok = false;
            return r;
        }
    }
    QElapsedTimer t;
    t.start();
    // The commit's result becomes the final ok, so a failed commit makes main return 1.
    r.ok = QSqlDatabase::database().commit();
    nanos += t.nsecsElapsed();
    r.segundos = nanos / 1e9;
    return r;
}

// The twelve columns selecaoCrua reads; its loop bound and its final check both rely on this
// count.
const QString kColunas = QStringLiteral(
    "id, nome, documento, tipo, produto, ambiente, protocolo, restricao, "
    "autorizacao_data, autorizacao_forma, usuario, consultado_em");

// The floor: the same rows and columns through a bare forward-only query, every value read.
qint64 selecaoCrua(const QString &onde, const QVariantList &valores)
{
    // Uses the default connection and orders newest first, ties broken by the larger id.
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM consultas %2 ORDER BY consultado_em DESC, id DESC").arg(kColunas, onde));
    for (const QVariant &v : valores)
        q.addBindValue(v);
    // -1 marks a failed query; -2, below, a null value somewhere.
    if (!q.exec())
        return -1;
    qint64 linhas = 0;
    qint64 soma = 0;
    while (q.next()) {
        for (int i = 0; i < 12; ++i)
            soma += q.value(i).isNull() ? 0 : 1;
        ++linhas;
    }
    return soma == linhas * 12 ? linhas : -2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for a non-numeric argument, which the next check turns into the usage message.
    const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
    if (n <= 0) {
        std::fprintf(stderr, "uso: %s [N]\n", argv[0]);
        return 2;
    }

    // The old archive goes before DbLocal::inicializar, so recording starts on an empty one.
    apagarDados();
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        std::fprintf(stderr, "banco: %s\n", qPrintable(erro));
        return 1;
    }

    const Gravacao g = gravarTudo(n);
    if (!g.ok)
        return 1;
    std::printf("linhas: %d rows\n", n);
    std::printf("resposta_media: %.0f bytes\n", double(g.bytesRespostas) / n);
    std::printf("gravar_rate: %.0f rows/s\n", n / g.segundos);
    // Megabytes here are 1048576 bytes.
    std::printf("banco: %.1f MB\n", QFileInfo(DbLocal::caminhoDb()).size() / 1048576.0);
    std::fflush(stdout);

    int linhas = 0;
    qint64 linhasCruas = 0;
    // The full list against the floor with no WHERE; both must return all n rows or the run stops
    // with 1.
    const auto [todos, cru] = medianasAlternadas([&] { linhas = Consultas::lista(QString()).size(); },
                                                 [&] { linhasCruas = selecaoCrua(QString(), {}); });
    if (linhas != n || linhasCruas != n) {
        std::fprintf(stderr, "lista devolveu %d linhas, a selecao crua %lld\n", linhas, linhasCruas);
        return 1;
    }

    // A name that few rows share: the first plain-ASCII one from the middle on, less its first letter.
    QString fragmento;
    // Scans from the middle id up and stops at the first name made only of ASCII, since SQLite's
    // LOWER in the floor folds only ASCII letters; dropping the first letter turns "Maria Silva
    // Santos" into "aria silva santos". If no such name exists the fragment stays empty.
    for (qint64 id = n / 2 + 1; id <= n && fragmento.isEmpty(); ++id) {
        const QString nome = Consultas::carregar(id).nome;
        bool ascii = true;
        for (const QChar ch : nome)
            ascii = ascii && ch.unicode() < 128;
        if (ascii)
            fragmento = nome.mid(1).toLower();
    }
    int linhasNome = 0;
    qint64 linhasNomeCruas = 0;
    const auto [nome, nomeCru] = medianasAlternadas(
        [&] { linhasNome = Consultas::lista(fragmento).size(); },
        [&] {
            // The fragment has letters and spaces only, so the empty second value turns the
            // document branch off and the "%%" third value goes unused.
            linhasNomeCruas = selecaoCrua(QStringLiteral("WHERE LOWER(nome) LIKE ? OR (? <> '' AND documento LIKE ?)"),
                                          {QStringLiteral("%") + fragmento + QStringLiteral("%"), QString(""),
                                           QStringLiteral("%%")});
        });
    // The search must find some rows and exactly as many as the floor.
    if (linhasNome != linhasNomeCruas || linhasNome == 0) {
        std::fprintf(stderr, "busca por nome: %d linhas, a selecao crua %lld\n", linhasNome, linhasNomeCruas);
        return 1;
    }

    // A digit search with a dot in it, timed alone; only its row count is printed, with no floor
    // or check.
    const QString digitos = QStringLiteral("123.45");
    int linhasDigitos = 0;
    const double porDigitos = medianaMs([&] { linhasDigitos = Consultas::lista(digitos).size(); });

    QRandomGenerator sorteio(99);
    QList<double> cargas;
    qint64 bytesCarregados = 0;
    // 2001 loads of random ids from 1 to n, timed in microseconds; each must return its own id and
    // a non-empty stored answer.
    for (int i = 0; i < 2001; ++i) {
        const qint64 id = 1 + sorteio.bounded(n);
        QByteArray bruta;
        QElapsedTimer t;
        t.start();
        const ConsultaCredito::Consulta c = Consultas::carregar(id, &bruta);
        cargas << t.nsecsElapsed() / 1e3;
        if (c.id != id || bruta.isEmpty()) {
            std::fprintf(stderr, "carregar %lld falhou\n", id);
            return 1;
        }
        bytesCarregados += bruta.size();
    }

    // A ratio above 1 means the archive call took longer than the bare query of the same rows.
    std::printf("lista_todos: %.1f ms\n", todos);
    std::printf("select_bare: %.1f ms\n", cru);
    std::printf("lista_todos_ratio: %.2fx\n", todos / cru);
    std::printf("lista_nome: %.1f ms\n", nome);
    std::printf("lista_nome_linhas: %d rows\n", linhasNome);
    std::printf("select_bare_nome: %.1f ms\n", nomeCru);
    std::printf("lista_nome_ratio: %.2fx\n", nome / nomeCru);
    std::printf("lista_digitos: %.1f ms\n", porDigitos);
    std::printf("lista_digitos_linhas: %d rows\n", linhasDigitos);
    std::printf("carregar: %.0f us\n", mediana(cargas));

    // What compressing one answer costs by itself: most of a recording.
    QRandomGenerator outro(5);
    // Only tipo, nome, documento and protocolo are set; every other field keeps its default in the
    // sample answer.
    ConsultaCredito::Consulta modelo;
    modelo.tipo = QStringLiteral("F");
    modelo.nome = QStringLiteral("Maria Silva Santos");
    modelo.documento = QStringLiteral("52998224725");
    modelo.protocolo = QStringLiteral("1000000001-7");
    const QByteArray exemplo = resposta(outro, modelo, QDateTime(QDate(2024, 3, 5), QTime(14, 7)));
    QList<double> compressoes;
    // 501 encodings of the same answer, median in microseconds; an empty result ends the run with
    // 1.
    for (int i = 0; i < 501; ++i) {
        QElapsedTimer t;
        t.start();
        const QString texto = RespostaGuardada::codificar(exemplo);
        compressoes << t.nsecsElapsed() / 1e3;
        if (texto.isEmpty())
            return 1;
    }
    std::printf("codificar_resposta: %.0f us\n", mediana(compressoes));
    std::fflush(stdout);

    // The archive stays for a look with sqlite3; the next run starts afresh.
    return bytesCarregados > 0 ? 0 : 1;
}
