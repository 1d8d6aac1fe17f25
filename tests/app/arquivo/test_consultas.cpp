/*
 * Exercises the credit-query archive and the operator settings against a local SQLite database.
 * Each test starts from wiped data. It records queries through Consultas::gravar, reads them back
 * with carregar and lista, and checks the stored rows directly with SQL. The stored answer column
 * is checked against an independent Base64-plus-zlib reader and writer defined here, so the format
 * is verified outside the code under test. Damaged columns are injected with UPDATE statements,
 * and failures are forced by dropping tables, adding a refusing trigger or closing the database.
 */
#include "formato/resposta_guardada.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "pasta_programa.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QtEndian>

#include <zlib.h>

using ConsultaCredito::Config;
using ConsultaCredito::Consulta;

// Registers QList<qint64> so it can serve as a QTest data column in busca_data.
Q_DECLARE_METATYPE(QList<qint64>)

namespace {

// RFC 4648 alphabet, "=" padding only at the end, no line breaks.
bool base64Padrao(const QString &texto)
{
    // Padded Base64 always has a length that is a multiple of four; "AAAAAA==" has 8.
    if (texto.size() % 4 != 0)
        return false;
    // Counts '=' signs seen so far; once one appears, any later non-'=' character is rejected.
    int iguais = 0;
    for (int i = 0; i < texto.size(); ++i) {
        const char16_t c = texto.at(i).unicode();
        const bool alfabeto = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
            || c == '/';
        // Only the last two positions may hold '=', e.g. indexes 6 and 7 of an 8-character text;
        // an earlier '=' falls to the else branch and fails because it is not in the alphabet.
        if (c == '=' && i >= texto.size() - 2)
            ++iguais;
        else if (!alfabeto || iguais > 0)
            return false;
    }
    return true;
}

// Reads the stored answer the long way, without Qt's qUncompress: strict Base64, then the
// big-endian length and a zlib stream inflated by zlib itself. Sets `ok` to false on anything odd.
QByteArray lerRespostaGuardada(const QString &texto, bool *ok, QString *porque)
{
    *ok = false;
    if (!base64Padrao(texto)) {
        *porque = QStringLiteral("não é Base64 padrão numa linha só");
        return {};
    }
    const QByteArray bytes = QByteArray::fromBase64(texto.toLatin1());
    if (bytes.size() < 4) {
        *porque = QStringLiteral("menos de 4 bytes");
        return {};
    }
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    // The first four bytes are the uncompressed size in big-endian order; bytes 00 00 0B B8 would
    // give 3000.
    const uLongf tamanho = (uLongf(p[0]) << 24) | (uLongf(p[1]) << 16) | (uLongf(p[2]) << 8) | uLongf(p[3]);
    // A bare prefix is accepted only when it declares zero bytes, which is how an empty answer is
    // stored.
    if (bytes.size() == 4) {
        *ok = tamanho == 0;
        *porque = QStringLiteral("só o prefixo, com tamanho %1").arg(tamanho);
        return {};
    }
    // zlib header: deflate, window 32K, checksum ok, and the "maximum compression" level of level 9.
    if (p[4] != 0x78 || ((p[4] << 8) | p[5]) % 31 != 0 || (p[5] >> 6) != 3) {
        *porque = QStringLiteral("cabeçalho zlib inesperado %1 %2").arg(p[4], 2, 16).arg(p[5], 2, 16);
        return {};
    }
    // The buffer is sized from the prefix, so the stream must fill it exactly: a stream needing
    // more room makes rc fail, and one yielding less leaves obtido short.
    QByteArray saida(int(tamanho), '\0');
    uLongf obtido = tamanho;
    // The zlib stream starts after the four-byte prefix, so its length is the decoded size minus
    // 4.
    const int rc = uncompress(reinterpret_cast<Bytef *>(saida.data()), &obtido, p + 4, uLong(bytes.size() - 4));
    if (rc != Z_OK || obtido != tamanho) {
        *porque = QStringLiteral("zlib: %1, %2 de %3 bytes").arg(rc).arg(obtido).arg(tamanho);
        return {};
    }
    *ok = true;
    return saida;
}

// The stored form written by zlib directly: what another writer of the same format would put there.
QString guardarComZlib(const QByteArray &dados)
{
    // compressBound gives zlib's worst-case output size, so compress2 has room for any input; four
    // extra bytes hold the prefix.
    uLongf limite = compressBound(uLong(dados.size()));
    QByteArray saida(int(limite) + 4, '\0');
    auto *p = reinterpret_cast<unsigned char *>(saida.data());
    const auto n = quint32(dados.size());
    p[0] = uchar(n >> 24);
    p[1] = uchar(n >> 16);
    p[2] = uchar(n >> 8);
    p[3] = uchar(n);
    // Level 9 gives a header whose second byte has both top bits set, which lerRespostaGuardada
    // demands.
    compress2(p + 4, &limite, reinterpret_cast<const Bytef *>(dados.constData()), uLong(dados.size()), 9);
    // compress2 has replaced limite with the real compressed length, so the buffer is cut to
    // prefix plus stream.
    saida.resize(int(limite) + 4);
    return QString::fromLatin1(saida.toBase64());
}

// Returns one row's raw stored answer. For a missing row it returns a marker whose 11 characters
// cannot pass base64Padrao.
QString colunaResposta(qint64 id)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT resposta_gz_b64 FROM consultas WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QStringLiteral("<sem linha>");
    return q.value(0).toString();
}

// Runs one statement with positional bind values and logs the SQL and driver error on failure, so
// a failed QVERIFY has a cause in the output.
bool executar(const QString &sql, const QVariantList &valores = {})
{
    QSqlQuery q;
    q.prepare(sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Fills every field except id and fonte with distinct non-empty values, so any field that fails to
// round-trip shows up in compararCampos.
Consulta exemplo()
{
    Consulta c;
    c.nome = QString::fromUtf8("João da Silva Ângelo");
    c.documento = QStringLiteral("12345678909");
    c.tipo = QStringLiteral("F");
    c.produto = QStringLiteral("643");
    c.ambiente = QStringLiteral("treinamento");
    c.protocolo = QStringLiteral("0001.2024.0305-77");
    c.restricao = true;
    c.autorizacaoData = QStringLiteral("2024-03-04");
    c.autorizacaoForma = QStringLiteral("whatsapp");
    c.usuario = QStringLiteral("caixa 2");
    c.consultadoEm = QStringLiteral("2024-03-05 14:07:09");
    return c;
}

// Compares every field except id. The name is passed separately because the tests expect gravar to
// trim it, and fonte must read back as "spc" whatever was written.
void compararCampos(const Consulta &lida, const Consulta &gravada, const QString &nomeEsperado)
{
    QCOMPARE(lida.nome, nomeEsperado);
    QCOMPARE(lida.fonte, QString("spc"));
    QCOMPARE(lida.documento, gravada.documento);
    QCOMPARE(lida.tipo, gravada.tipo);
    QCOMPARE(lida.produto, gravada.produto);
    QCOMPARE(lida.ambiente, gravada.ambiente);
    QCOMPARE(lida.protocolo, gravada.protocolo);
    QCOMPARE(lida.restricao, gravada.restricao);
    QCOMPARE(lida.autorizacaoData, gravada.autorizacaoData);
    QCOMPARE(lida.autorizacaoForma, gravada.autorizacaoForma);
    QCOMPARE(lida.usuario, gravada.usuario);
    QCOMPARE(lida.consultadoEm, gravada.consultadoEm);
}

// Records a minimal query with the answer "{}". A 14-character document is tagged "J", anything
// else "F". Returns the new id, warning when it is not positive.
qint64 gravarSimples(const QString &nome, const QString &documento, const QString &quando)
{
    Consulta c;
    c.nome = nome;
    c.documento = documento;
    c.tipo = documento.size() == 14 ? QStringLiteral("J") : QStringLiteral("F");
    c.consultadoEm = quando;
    QString erro;
    const qint64 id = Consultas::gravar(c, QByteArray("{}"), &erro);
    if (id <= 0)
        qWarning("gravar: %s", qPrintable(erro));
    return id;
}

// Reduces a result list to its ids so a single QCOMPARE checks both membership and order.
QList<qint64> ids(const QList<Consulta> &lista)
{
    QList<qint64> saida;
    for (const Consulta &c : lista)
        saida << c.id;
    return saida;
}

} // namespace

class TestConsultas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test starts from wiped data and a freshly initialised database; gravarParaBusca checks
    // that ids then restart at 1.
    void init()
    {
        Testes::limparDados();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
    }
    void cleanupTestCase() { Testes::limparDados(); }

    // --- operator settings ---

    void configPadraoSemLinha()
    {
        // With no settings row, config must give empty operator and products and the "producao"
        // environment.
        const Config c = Consultas::config();
        QCOMPARE(c.operador, QString(""));
        QCOMPARE(c.produtoPf, QString(""));
        QCOMPARE(c.produtoPj, QString(""));
        QCOMPARE(c.ambiente, QString("producao"));
    }

    void configSalvaDuasVezesMantemUmaLinha()
    {
        Config c;
        // Surrounding spaces and a tab check that the values read back trimmed.
        c.operador = QStringLiteral("  OPER123 ");
        c.produtoPf = QStringLiteral(" 643");
        c.produtoPj = QStringLiteral("644\t");
        c.ambiente = QStringLiteral("treinamento");
        // A sentinel shows that a successful save leaves the error string untouched.
        QString erro = QStringLiteral("intocado");
        QVERIFY(Consultas::salvarConfig(c, &erro));
        QCOMPARE(erro, QString("intocado"));

        Config lida = Consultas::config();
        QCOMPARE(lida.operador, QString("OPER123"));
        QCOMPARE(lida.produtoPf, QString("643"));
        QCOMPARE(lida.produtoPj, QString("644"));
        QCOMPARE(lida.ambiente, QString("treinamento"));

        // Backdating alterado_em forces the second save to rewrite the timestamp, not keep the old
        // one.
        QVERIFY(executar("UPDATE credito_config SET alterado_em = '2001-01-01 00:00:00'"));
        // The window allows for the stored time having whole-second resolution: two seconds either
        // side, plus one more below.
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-2);
        Config outra;
        outra.operador = QStringLiteral("NOVO");
        outra.produtoPf = QStringLiteral("100");
        outra.produtoPj = QString();
        outra.ambiente = QStringLiteral("producao");
        QVERIFY(Consultas::salvarConfig(outra, nullptr));
        const QDateTime depois = QDateTime::currentDateTime().addSecs(2);

        // After two saves exactly one row with id 1 must exist; the final q.next() being false
        // proves the second save replaced it.
        QSqlQuery q("SELECT id, operador, produto_pf, produto_pj, ambiente, alterado_em FROM credito_config");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toString(), QString("NOVO"));
        QCOMPARE(q.value(2).toString(), QString("100"));
        QCOMPARE(q.value(3).toString(), QString(""));
        QCOMPARE(q.value(4).toString(), QString("producao"));
        const QString alterado = q.value(5).toString();
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(alterado).hasMatch(),
                 qPrintable(alterado));
        const QDateTime quando = QDateTime::fromString(alterado, "yyyy-MM-dd HH:mm:ss");
        QVERIFY2(quando >= antes.addSecs(-1) && quando <= depois, qPrintable(alterado));
        QVERIFY(!q.next());

        lida = Consultas::config();
        QCOMPARE(lida.operador, QString("NOVO"));
        QCOMPARE(lida.produtoPj, QString(""));
        QCOMPARE(lida.ambiente, QString("producao"));
    }

    // Only the exact lowercase "treinamento" and "producao" read back as themselves. Case changes,
    // spaces, accents, empty and unknown values all fall back to "producao".
    void ambienteNormalizado_data()
    {
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QString>("lido");
        QTest::newRow("treinamento") << "treinamento" << "treinamento";
        QTest::newRow("producao") << "producao" << "producao";
        QTest::newRow("capital") << "Treinamento" << "producao";
        QTest::newRow("maiusculas") << "TREINAMENTO" << "producao";
        QTest::newRow("vazio") << "" << "producao";
        QTest::newRow("outro") << "x" << "producao";
        QTest::newRow("com espacos") << " treinamento " << "producao";
        QTest::newRow("acento") << QString::fromUtf8("produção") << "producao";
    }
    void ambienteNormalizado()
    {
        QFETCH(QString, gravado);
        QFETCH(QString, lido);
        Config c;
        c.operador = QStringLiteral("OP");
        c.ambiente = gravado;
        // Called without the error argument, which therefore has a default.
        QVERIFY(Consultas::salvarConfig(c));
        // The environment is stored as given; only reading normalises it.
        QSqlQuery q("SELECT ambiente FROM credito_config WHERE id = 1");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), gravado);
        QCOMPARE(Consultas::config().ambiente, lido);
    }

    void configComFalha()
    {
        Config c;
        c.operador = QStringLiteral("OP");
        QVERIFY(Consultas::salvarConfig(c));
        // Dropping the table after a save checks two things: config falls back to defaults rather
        // than failing, and salvarConfig fails with an error naming the table, with or without an
        // error pointer.
        QVERIFY(executar("DROP TABLE credito_config"));

        const Config lida = Consultas::config();
        QCOMPARE(lida.operador, QString(""));
        QCOMPARE(lida.ambiente, QString("producao"));

        QString erro;
        QVERIFY(!Consultas::salvarConfig(c, &erro));
        QVERIFY2(erro.contains("credito_config"), qPrintable(erro));
        QVERIFY(!Consultas::salvarConfig(c, nullptr));
    }

    // --- archive: recording and loading ---

    void idaEVolta_data()
    {
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<bool>("restricao");

        QTest::newRow("json") << QByteArray(R"({"consumidor":{"nome":"JOÃO"},"protocolo":"1"})") << true;
        QTest::newRow("vazia") << QByteArray() << false;
        // The explicit length 9 keeps the embedded zero bytes that a C-string constructor would
        // stop at.
        QByteArray comNulos("a\0b\0\0c\xff\xfe\0", 9);
        QTest::newRow("bytes nulos") << comNulos << true;
        // A fixed seed makes the 1 MB block, which barely compresses, identical on every run;
        // fillRange writes size/4 32-bit words.
        QByteArray aleatoria(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator gerador(20240305);
        gerador.fillRange(reinterpret_cast<quint32 *>(aleatoria.data()), aleatoria.size() / 4);
        QTest::newRow("1 MB aleatorio") << aleatoria << false;
        QByteArray repetitiva;
        while (repetitiva.size() < 1024 * 1024)
            repetitiva += QByteArray(R"({"linha":"PENDÊNCIA FINANCEIRA","valor":1234.56},)");
        // Truncation makes the repetitive block exactly 1 MB, cutting the last repetition short.
        repetitiva.truncate(1024 * 1024);
        QTest::newRow("1 MB json") << repetitiva << true;
        // Zeros compress close to deflate's 1032:1 ceiling, which bounds what a prefix may declare.
        QTest::newRow("20 MB de zeros") << QByteArray(20 * 1024 * 1024, '\0') << false;
    }
    void idaEVolta()
    {
        QFETCH(QByteArray, resposta);
        QFETCH(bool, restricao);

        Consulta c = exemplo();
        // The name gets surrounding whitespace, and id and fonte get values gravar must ignore: a
        // new id is assigned, and fonte reads back as the default.
        c.nome = QString::fromUtf8("  \tJoão da Silva Ângelo \n");
        c.restricao = restricao;
        c.id = 999;
        c.fonte = QStringLiteral("outro");
        QString erro = QStringLiteral("intocado");
        const qint64 id = Consultas::gravar(c, resposta, &erro);
        QVERIFY2(id > 0, qPrintable(erro));
        QCOMPARE(erro, QString("intocado"));
        QVERIFY(id != 999);

        // The buffer starts non-empty, proving carregar replaces its contents instead of
        // appending.
        QByteArray lida("lixo anterior");
        const Consulta volta = Consultas::carregar(id, &lida);
        QCOMPARE(volta.id, id);
        compararCampos(volta, c, QString::fromUtf8("João da Silva Ângelo"));
        QCOMPARE(lida.size(), resposta.size());
        QVERIFY(lida == resposta);

        // Without a buffer the record still loads.
        QCOMPARE(Consultas::carregar(id).nome, QString::fromUtf8("João da Silva Ângelo"));

        // The stored column reads back with a plain Base64 + zlib reader.
        bool ok = false;
        QString porque;
        const QByteArray independente = lerRespostaGuardada(colunaResposta(id), &ok, &porque);
        QVERIFY2(ok, qPrintable(porque));
        QVERIFY(independente == resposta);

        QSqlQuery q;
        // typeof must be "integer", so restricao is stored as 0 or 1 rather than as text; the
        // stored name must already be trimmed.
        q.prepare("SELECT restricao, typeof(restricao), nome FROM consultas WHERE id = ?");
        q.addBindValue(id);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), restricao ? 1 : 0);
        QCOMPARE(q.value(1).toString(), QString("integer"));
        QCOMPARE(q.value(2).toString(), QString::fromUtf8("João da Silva Ângelo"));
    }

    // Every text column must hold '' rather than NULL; a NULL column would fail its = '' test and
    // leave the count at 0.
    void camposVaziosNaoViramNulos()
    {
        Consulta c;
        c.consultadoEm = QStringLiteral("2024-01-01 00:00:00");
        QString erro;
        const qint64 id = Consultas::gravar(c, QByteArray(), &erro);
        QVERIFY2(id > 0, qPrintable(erro));
        QSqlQuery q;
        q.prepare("SELECT COUNT(*) FROM consultas WHERE id = ? AND nome = '' AND documento = '' AND tipo = '' "
                  "AND produto = '' AND ambiente = '' AND protocolo = '' AND autorizacao_data = '' "
                  "AND autorizacao_forma = '' AND usuario = ''");
        q.addBindValue(id);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void respostaVaziaGuardadaComoQuatroZeros()
    {
        const qint64 id = Consultas::gravar(exemplo(), QByteArray());
        QVERIFY(id > 0);
        // An empty answer is stored as the four-byte zero prefix alone, which Base64 writes as
        // "AAAAAA==".
        QCOMPARE(colunaResposta(id), QString("AAAAAA=="));
        QByteArray lida("x");
        Consultas::carregar(id, &lida);
        QVERIFY(lida.isEmpty());
    }

    void formatoDeOutroEscritor()
    {
        // A text written by zlib directly, not by Qt, loads the same.
        QByteArray dados;
        // The numbers 0 to 299, each followed by ';', give 1090 bytes of compressible text.
        for (int i = 0; i < 300; ++i)
            dados += QByteArray::number(i) + ";";
        const qint64 id = Consultas::gravar(exemplo(), QByteArray("outra"));
        // The column written by gravar is overwritten with the zlib-written text, so carregar must
        // decode it without knowing its writer.
        QVERIFY(executar("UPDATE consultas SET resposta_gz_b64 = ? WHERE id = ?", {guardarComZlib(dados), id}));
        QByteArray lida;
        Consultas::carregar(id, &lida);
        QVERIFY(lida == dados);
    }

    void respostaDanificada_data()
    {
        QTest::addColumn<QString>("guardado");
        // A valid encoded answer, which the rows below damage in different ways.
        const QString boa = RespostaGuardada::codificar(QByteArray(2000, 'z') + "fim");
        QString invertida = boa;
        // Changing the character at index 20 keeps the text valid Base64 but alters bytes inside
        // the compressed stream.
        invertida[20] = invertida.at(20) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QTest::newRow("texto vazio") << QString("");
        QTest::newRow("nao base64") << QString("isto não é base64 !!!");
        // Half of the text drops the end of the compressed stream.
        QTest::newRow("truncada") << boa.left(boa.size() / 2);
        QTest::newRow("byte trocado") << invertida;
        // A prefix declaring 16 bytes followed by plain text instead of a zlib stream; the length
        // 23 keeps the leading zero bytes.
        QTest::newRow("sem zlib") << QString::fromLatin1(QByteArray("\0\0\0\x10qualquer coisa aqui", 23).toBase64());
        // A prefix declaring 5 bytes with nothing after it must not decode.
        QTest::newRow("so tamanho") << QString::fromLatin1(QByteArray("\0\0\0\x05", 4).toBase64());
        // A damaged length prefix in front of an intact stream: qUncompress would first reserve what
        // the prefix declares (up to 4 GB), and then hand the data back as if nothing were wrong.
        const QByteArray fluxo = qCompress(QByteArray("fim"), 9).mid(4);
        // Puts a chosen big-endian length in front of the intact compressed stream of "fim", so
        // only the prefix is wrong.
        auto comPrefixo = [&fluxo](quint32 declarado) {
            QByteArray b(4, Qt::Uninitialized);
            qToBigEndian(declarado, b.data());
            return QString::fromLatin1((b + fluxo).toBase64());
        };
        // 0xffffffff is the largest size four bytes can declare.
        QTest::newRow("prefixo de 4 GB") << comPrefixo(0xffffffffu);
        // One more than kMaior must be refused even though the stream itself is sound.
        QTest::newRow("prefixo acima do limite") << comPrefixo(quint32(RespostaGuardada::kMaior) + 1);
        // With deflate's 1032:1 ceiling, a stream of n bytes cannot yield more than 1032·n bytes;
        // one byte more proves the prefix false.
        QTest::newRow("prefixo alem do que o zlib expande") << comPrefixo(quint32(1032 * fluxo.size() + 1));
    }
    void respostaDanificada()
    {
        QFETCH(QString, guardado);
        // A valid row is recorded first and only its answer column replaced, so the record's other
        // fields stay loadable.
        const qint64 id = Consultas::gravar(exemplo(), QByteArray("original"));
        QVERIFY(executar("UPDATE consultas SET resposta_gz_b64 = ? WHERE id = ?", {guardado, id}));
        QByteArray lida("lixo anterior");
        const Consulta c = Consultas::carregar(id, &lida);
        QCOMPARE(c.id, id);
        // The record must still load with its id while the answer comes back empty; on failure the
        // first 40 bytes are printed in hex.
        QVERIFY2(lida.isEmpty(), lida.left(40).toHex().constData());
    }

    // The bound leaves every answer zlib could really have produced from the stored bytes.
    void prefixoNoLimiteDoZlib()
    {
        // The compressed stream of "fim" without its four-byte prefix, as in
        // respostaDanificada_data.
        const QByteArray fluxo = qCompress(QByteArray("fim"), 9).mid(4);
        QByteArray b(4, Qt::Uninitialized);
        // Exactly 1032 times the stream length is still possible, so decodificar must accept it
        // and return the three real bytes.
        qToBigEndian(quint32(1032 * fluxo.size()), b.data());
        QCOMPARE(RespostaGuardada::decodificar(QString::fromLatin1((b + fluxo).toBase64())), QByteArray("fim"));
    }

    void respostaNula()
    {
        const qint64 id = Consultas::gravar(exemplo(), QByteArray("original"));
        // A NULL answer column must load as an empty answer without losing the record.
        QVERIFY(executar("UPDATE consultas SET resposta_gz_b64 = NULL WHERE id = ?", {id}));
        QByteArray lida("lixo");
        QCOMPARE(Consultas::carregar(id, &lida).id, id);
        QVERIFY(lida.isEmpty());
    }

    void idInexistente()
    {
        const qint64 id = Consultas::gravar(exemplo(), QByteArray("resposta"));
        QVERIFY(id > 0);
        // Zero, a negative id, the next unused id and a far larger one must all give an empty
        // record with id 0 and the default fonte, leaving the buffer as it was.
        for (const qint64 outro : {qint64(0), qint64(-1), id + 1, qint64(1) << 40}) {
            QByteArray buffer("intocado");
            const Consulta c = Consultas::carregar(outro, &buffer);
            QCOMPARE(c.id, qint64(0));
            QVERIFY(c.nome.isEmpty());
            QCOMPARE(c.fonte, QString("spc"));
            QCOMPARE(buffer, QByteArray("intocado"));
        }
    }

    void restricaoSoComUm_data()
    {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<bool>("lido");
        // Only a stored 1 reads as true; 2 and -1 stay false although nonzero.
        QTest::newRow("0") << "0" << false;
        QTest::newRow("1") << "1" << true;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("-1") << "-1" << false;
    }
    void restricaoSoComUm()
    {
        QFETCH(QString, guardado);
        QFETCH(bool, lido);
        const qint64 id = Consultas::gravar(exemplo(), QByteArray());
        // The value is spliced into the SQL text so SQLite stores it as an integer; a bound
        // QString would be stored as text.
        QVERIFY(executar(QString("UPDATE consultas SET restricao = %1 WHERE id = ?").arg(guardado), {id}));
        QCOMPARE(Consultas::carregar(id).restricao, lido);
        // lista must apply the same rule as carregar; the single row is at index 0.
        QCOMPARE(Consultas::lista(QString()).value(0).restricao, lido);
    }

    void gravarComFalha()
    {
        QVERIFY(executar("DROP TABLE consultas"));
        QString erro;
        // With the table gone, gravar returns 0 and names the table in the error; the nullptr call
        // checks failure without an error pointer.
        QCOMPARE(Consultas::gravar(exemplo(), QByteArray("x"), &erro), qint64(0));
        QVERIFY2(erro.contains("consultas"), qPrintable(erro));
        QCOMPARE(Consultas::gravar(exemplo(), QByteArray("x"), nullptr), qint64(0));
    }

    void gravarRecusadoNaoGuardaNada()
    {
        // A trigger that refuses the insert stands for any constraint failure.
        QVERIFY(executar("CREATE TRIGGER recusa BEFORE INSERT ON consultas BEGIN SELECT RAISE(ABORT, 'recusada'); END"));
        // The trigger's RAISE message must reach erro.
        QString erro;
        QCOMPARE(Consultas::gravar(exemplo(), QByteArray("x"), &erro), qint64(0));
        QVERIFY2(erro.contains("recusada"), qPrintable(erro));
        // A count of zero shows the refused insert left no row behind.
        QSqlQuery q("SELECT COUNT(*) FROM consultas");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
    }

    // --- archive: listing and searching ---

    void busca_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QList<qint64>>("esperado");
        // Rows (id: name, document, time); see gravarParaBusca. Newest first.
        QTest::newRow("vazio lista tudo") << "" << QList<qint64>{8, 7, 6, 5, 4, 3, 2, 1};
        QTest::newRow("so espacos lista tudo") << "   " << QList<qint64>{8, 7, 6, 5, 4, 3, 2, 1};
        QTest::newRow("maria") << "maria" << QList<qint64>{2, 1};
        QTest::newRow("MARIA") << "MARIA" << QList<qint64>{2, 1};
        QTest::newRow("maria com espacos") << "  Maria " << QList<qint64>{2, 1};
        // Matches "MARIA SOUZA" case-insensitively; "Maria Silva" lacks "ria so".
        QTest::newRow("sobrenome no meio") << "ria so" << QList<qint64>{2};
        // Matches names 3 and 5 by the text itself, and documents 1 and 4 by the digits 123456.
        // Row 8's name has the digits without the point.
        QTest::newRow("123.456") << "123.456" << QList<qint64>{5, 4, 3, 1};
        QTest::newRow("digitos no documento") << "456789" << QList<qint64>{1};
        QTest::newRow("cnpj mascarado") << "00.123.456/0001-99" << QList<qint64>{4};
        // Letters alone never match documents, so the "ABC" in row 6's document is not found.
        QTest::newRow("sem digitos so nome") << "abc" << QList<qint64>{};
        QTest::newRow("sem digitos sem nome") << "zzz" << QList<qint64>{};
        QTest::newRow("pontuacao so") << "./-" << QList<qint64>{};
        // Row 6's document contains both "ABC34501" and its digits "34501".
        QTest::newRow("digitos do cnpj alfanumerico") << "ABC34501" << QList<qint64>{6};
        // Only the digits "345" are matched against documents, finding rows 1, 4 and 6. Row 8's
        // name contains "345" but not "ABC345".
        QTest::newRow("digitos espalhados") << "ABC345" << QList<qint64>{6, 4, 1};
        // Case folding reaches only unaccented letters, so "ângela" does not match "ÂNGELA".
        QTest::newRow("maiuscula acentuada nao casa") << QString::fromUtf8("ângela") << QList<qint64>{};
        // The unaccented rest of the name still folds and matches row 7.
        QTest::newRow("resto do nome acentuado") << "ngela" << QList<qint64>{7};
        // Written in the same lowercase accented form, row 8's name matches.
        QTest::newRow("acento minusculo") << QString::fromUtf8("joão") << QList<qint64>{8};
    }
    void busca()
    {
        QFETCH(QString, texto);
        QFETCH(QList<qint64>, esperado);
        // init clears data, so each data row records the eight rows again and gets ids 1 to 8.
        gravarParaBusca();
        QCOMPARE(ids(Consultas::lista(texto)), esperado);
    }

    void listaTrazORegistroInteiro()
    {
        Consulta c = exemplo();
        // lista must find the trimmed name and return every field.
        c.nome = QStringLiteral(" Beto ");
        const qint64 id = Consultas::gravar(c, QByteArray("r"));
        const QList<Consulta> lista = Consultas::lista("beto");
        QCOMPARE(lista.size(), 1);
        QCOMPARE(lista.at(0).id, id);
        compararCampos(lista.at(0), c, QString("Beto"));
    }

    void ordemMaisRecentePrimeiro()
    {
        // a, c and e share one time, b is newest and d oldest; the expected b, e, c, a, d shows
        // ties ordered by higher id first.
        const qint64 a = gravarSimples("A", "11111111111", "2024-03-05 10:00:00");
        const qint64 b = gravarSimples("B", "22222222222", "2024-03-06 09:00:00");
        const qint64 c = gravarSimples("C", "33333333333", "2024-03-05 10:00:00");
        const qint64 d = gravarSimples("D", "44444444444", "2023-12-31 23:59:59");
        const qint64 e = gravarSimples("E", "55555555555", "2024-03-05 10:00:00");
        QCOMPARE(ids(Consultas::lista(QString())), (QList<qint64>{b, e, c, a, d}));
        // Ties keep the same order inside a search too.
        QCOMPARE(ids(Consultas::lista("1")), (QList<qint64>{a}));
        // Giving every row the same name makes a text search return all rows, in the same tie
        // order.
        QVERIFY(executar("UPDATE consultas SET nome = 'Igual'"));
        QCOMPARE(ids(Consultas::lista("igual")), (QList<qint64>{b, e, c, a, d}));
    }

    void listaComFalha()
    {
        gravarSimples("Maria", "12345678909", "2024-01-01 00:00:00");
        QCOMPARE(Consultas::lista(QString()).size(), 1);
        QVERIFY(executar("DROP TABLE consultas"));
        // With the table dropped, plain and filtered listings both come back empty.
        QVERIFY(Consultas::lista(QString()).isEmpty());
        QVERIFY(Consultas::lista("maria").isEmpty());
    }

    void bancoFechado()
    {
        const qint64 id = gravarSimples("Maria", "12345678909", "2024-01-01 00:00:00");
        // With the connection closed every call must fail softly: an empty list, an empty record
        // with the buffer untouched, id 0 with an error, the default environment, and a failed
        // save with an error.
        Testes::fecharBanco();
        QVERIFY(Consultas::lista(QString()).isEmpty());
        QByteArray buffer("intocado");
        QCOMPARE(Consultas::carregar(id, &buffer).id, qint64(0));
        QCOMPARE(buffer, QByteArray("intocado"));
        QString erro;
        QCOMPARE(Consultas::gravar(exemplo(), QByteArray(), &erro), qint64(0));
        QVERIFY(!erro.isEmpty());
        QCOMPARE(Consultas::config().ambiente, QString("producao"));
        erro.clear();
        QVERIFY(!Consultas::salvarConfig(Config(), &erro));
        QVERIFY(!erro.isEmpty());
    }

private:
    // Records eight rows with rising times, so ids 1 to 8 match the comments and newest-first
    // order equals descending id; each id is checked as it is created.
    void gravarParaBusca()
    {
        struct Linha {
            const char *nome;
            const char *documento;
            const char *quando;
        };
        const Linha linhas[] = {
            {"Maria Silva", "12345678909", "2024-01-01 08:00:00"},             // 1
            {"MARIA SOUZA", "98765432100", "2024-01-02 08:00:00"},             // 2
            {"Loja 123.456 Ltda", "11222333000181", "2024-01-03 08:00:00"},    // 3
            {"Padaria Central", "00123456000199", "2024-01-04 08:00:00"},      // 4
            {"Oficina 123.456", "99999999999", "2024-01-05 08:00:00"},          // 5
            {"Empresa Alfa", "12ABC34501DE35", "2024-01-06 08:00:00"},         // 6
            {"\xc3\x82NGELA PRADO", "52998224725", "2024-01-07 08:00:00"},      // 7: ÂNGELA
            {"Jo\xc3\xa3o 123456", "40400000000", "2024-01-08 08:00:00"},        // 8: João, digits without the point
        };
        qint64 esperado = 1;
        for (const Linha &l : linhas) {
            // Names are decoded as UTF-8 to keep their accents; documents and times are plain
            // ASCII.
            const qint64 id = gravarSimples(QString::fromUtf8(l.nome), QString::fromLatin1(l.documento),
                                            QString::fromLatin1(l.quando));
            QCOMPARE(id, esperado++);
        }
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestConsultas)
#include "test_consultas.moc"
