/*
 * Tests how stored consultations are read back for the list and for the earlier-consultation
 * notice. Each test starts from an emptied data folder and a freshly initialised database. It
 * records consultations through the test helpers, reads them back through Consultas::lerResumos,
 * anteriorDesde and maiorId, and checks order, columns, incremental reads after an id, failure
 * reporting, and the SQLite query plans of the statements the module exposes. The helpers here
 * give each consultation a protocol built from its name, store it with one fixed answer, and copy
 * each summary into a plain struct so tests can compare it after the read.
 */
#include "arquivo/consultas.h"
#include "consultas_de_teste.h"
#include "arquivo/db_local.h"
#include "pasta_programa.h"

#include <QSqlQuery>
#include <QTest>

using ConsultaCredito::Consulta;

namespace {

// The protocol comes from the name, so "Ana" gets "P-Ana" and tests can check the protocol column
// without passing a second value.
Consulta consulta(const QString &nome, const QString &documento, const QString &quando,
                  const QString &ambiente = QStringLiteral("producao"))
{
    Consulta c = Testes::consultaDeTeste(nome, documento, quando, false, ambiente);
    c.protocolo = QStringLiteral("P-") + nome;
    return c;
}

// Every row gets the same small answer; the returned row id is what the tests compare against the
// read order.
qint64 gravar(const Consulta &c)
{
    return Testes::gravarConsulta(c, QByteArray("{\"resultado\":1}"));
}

// Copies a summary's fields into QStrings and bools so the tests can compare them after lerResumos
// has returned.
struct Lido {
    qint64 id;
    QString consultadoEm, nome, documento, protocolo;
    bool restricao, producao;
};

// Collects every summary lerResumos hands to the callback, in the order it gives them; depoisDoId
// 0 reads the whole list. When ok is given it receives lerResumos' result, so a failed read can be
// told apart from an empty one.
QList<Lido> ler(qint64 depoisDoId = 0, bool *ok = nullptr)
{
    QList<Lido> lidos;
    const bool certo = Consultas::lerResumos(depoisDoId, [&lidos](const Consultas::Resumo &r) {
        lidos.append({r.id, r.consultadoEm.toString(), r.nome.toString(), r.documento.toString(),
                      r.protocolo.toString(), r.restricao, r.producao});
    });
    if (ok)
        *ok = certo;
    return lidos;
}

QList<qint64> ids(const QList<Lido> &lidos)
{
    QList<qint64> r;
    for (const Lido &l : lidos)
        r << l.id;
    return r;
}

// The plan SQLite chooses for a statement, one step a line.
QStringList plano(const QString &sql, const QVariantList &valores)
{
    // The step text is column 3 of EXPLAIN QUERY PLAN's output. A failed statement yields the
    // single step "falhou", which never matches an expected plan.
    QSqlQuery q;
    q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    for (const QVariant &v : valores)
        q.addBindValue(v);
    QStringList passos;
    if (!q.exec())
        return {QStringLiteral("falhou")};
    while (q.next())
        passos << q.value(3).toString();
    return passos;
}

} // namespace

class TestConsultasLista : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Wiping and reinitialising before every test keeps ids and counts independent between tests.
    void init()
    {
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
    }
    void cleanupTestCase() { Testes::limparDados(); }

    // The list reads the shown columns, newest first with the higher id first on the same second.
    void resumosDaLista()
    {
        // On an empty table the highest id is 0.
        QCOMPARE(Consultas::maiorId(), qint64(0));
        const qint64 a = gravar(consulta(QStringLiteral("Ana"), QStringLiteral("11144477735"), "2024-01-10 09:00:00"));
        // b and c share the same second; c is recorded later, gets the higher id and must come
        // first.
        Consulta comRestricao = consulta(QStringLiteral("Bia D’Ávila"), QStringLiteral("11222333000181"),
                                         "2024-02-01 10:00:00", QStringLiteral("treinamento"));
        comRestricao.restricao = true;
        const qint64 b = gravar(comRestricao);
        // "Producao" differs from "producao" only in case, and must still not count as production.
        const qint64 c = gravar(consulta(QStringLiteral("Caio"), QStringLiteral("52998224725"), "2024-02-01 10:00:00",
                                         QStringLiteral("Producao")));
        QCOMPARE(Consultas::maiorId(), c);

        // leiturasDaLista counts list reads, so one call to ler must raise it by exactly one.
        const int leituras = Consultas::leiturasDaLista();
        bool ok = false;
        const QList<Lido> lidos = ler(0, &ok);
        QVERIFY(ok);
        QCOMPARE(Consultas::leiturasDaLista(), leituras + 1);
        QCOMPARE(ids(lidos), (QList<qint64>{c, b, a}));
        const Lido &bia = lidos.at(1);
        QCOMPARE(bia.consultadoEm, QStringLiteral("2024-02-01 10:00:00"));
        QCOMPARE(bia.nome, QStringLiteral("Bia D’Ávila"));
        QCOMPARE(bia.documento, QStringLiteral("11222333000181"));
        QCOMPARE(bia.protocolo, QStringLiteral("P-Bia D’Ávila"));
        QVERIFY(bia.restricao);
        QVERIFY(!bia.producao);
        // Only "producao" exactly is production; only 1 is a restriction.
        QVERIFY(!lidos.at(0).producao);
        QVERIFY(lidos.at(2).producao);
        QVERIFY(!lidos.at(2).restricao);
        QSqlQuery mudar;
        // Writes values the recording path does not produce: restricao 2, and NULL protocol and
        // environment. These must read back as no restriction, not production and an empty
        // protocol.
        QVERIFY(mudar.exec(QStringLiteral("UPDATE consultas SET restricao = 2, protocolo = NULL, ambiente = NULL "
                                          "WHERE id = %1").arg(a)));
        // Ana is the oldest, so she is last in the list.
        const Lido ana = ler().last();
        QVERIFY(!ana.restricao);
        QVERIFY(!ana.producao);
        QCOMPARE(ana.protocolo, QString());
    }

    void soAsNovas()
    {
        const qint64 a = gravar(consulta(QStringLiteral("Ana"), QStringLiteral("11144477735"), "2024-01-10 09:00:00"));
        const qint64 b = gravar(consulta(QStringLiteral("Bia"), QStringLiteral("52998224725"), "2026-01-10 09:00:00"));
        const qint64 c = gravar(consulta(QStringLiteral("Caio"), QStringLiteral("39053344705"), "2025-01-10 09:00:00"));
        // Order follows the id, not the date: b is dated 2026 and c 2025, yet c, recorded last,
        // comes first.
        QCOMPARE(ids(ler(a)), (QList<qint64>{c, b}));  // the last recorded first
        // After the highest id there is nothing new.
        QCOMPARE(ids(ler(c)), QList<qint64>());
    }

    void listaQueFalha()
    {
        gravar(consulta(QStringLiteral("Ana"), QStringLiteral("11144477735"), "2024-01-10 09:00:00"));
        QSqlQuery estragar;
        // Renaming a column the list selects makes its statement fail, so ler must come back empty
        // with ok false.
        QVERIFY(estragar.exec(QStringLiteral("ALTER TABLE consultas RENAME COLUMN protocolo TO protocolo_velho")));
        bool ok = true;
        QVERIFY(ler(0, &ok).isEmpty());
        QVERIFY(!ok);
    }

    // The latest consultation of the document in the environment, on or after the given day.
    void anteriorDesde_data()
    {
        // nome is the expected match's name; an empty name means no match, read as id 0.
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QString>("desde");
        QTest::addColumn<QString>("nome");
        const QString cpf = QStringLiteral("11144477735");
        QTest::newRow("a mais nova") << cpf << "producao" << "2024-01-01" << "Nova";
        // The day bound is inclusive: "Nova" at 08:00 on 2024-03-01 still matches desde
        // 2024-03-01.
        QTest::newRow("o próprio dia conta") << cpf << "producao" << "2024-03-01" << "Nova";
        QTest::newRow("depois dela, nada") << cpf << "producao" << "2024-03-02" << "";
        QTest::newRow("só a do outro ambiente") << cpf << "treinamento" << "2024-01-01" << "Treino";
        QTest::newRow("outro documento") << "52998224725" << "producao" << "2024-01-01" << "";
        // A prefix of the document finds nothing, even with the earliest day: the document must
        // match whole.
        QTest::newRow("parte do documento não") << "1114447773" << "producao" << "2000-01-01" << "";
    }
    void anteriorDesde()
    {
        QFETCH(QString, documento);
        QFETCH(QString, ambiente);
        QFETCH(QString, desde);
        QFETCH(QString, nome);
        const QString cpf = QStringLiteral("11144477735");
        // Velha, one second before 2024, is excluded by the "2024-01-01" rows, and Antes loses to
        // Nova as the latest.
        gravar(consulta(QStringLiteral("Velha"), cpf, "2023-12-31 23:59:59"));
        const qint64 nova = gravar(consulta(QStringLiteral("Nova"), cpf, "2024-03-01 08:00:00"));
        gravar(consulta(QStringLiteral("Antes"), cpf, "2024-02-10 08:00:00"));
        const qint64 treino = gravar(consulta(QStringLiteral("Treino"), cpf, "2024-02-20 08:00:00",
                                              QStringLiteral("treinamento")));
        const Consultas::Anterior a = Consultas::anteriorDesde(documento, ambiente, desde);
        if (nome.isEmpty()) {
            QCOMPARE(a.id, qint64(0));
            return;
        }
        // Only Nova or Treino can be expected, so the name picks which recorded id to compare.
        QCOMPARE(a.id, nome == QLatin1String("Nova") ? nova : treino);
        QCOMPARE(a.protocolo, QStringLiteral("P-") + nome);
        QCOMPARE(a.consultadoEm, nome == QLatin1String("Nova") ? QStringLiteral("2024-03-01 08:00:00")
                                                               : QStringLiteral("2024-02-20 08:00:00"));
    }

    // The notice's look-up goes straight to the document's index, never through the table; the list reads
    // its own index alone, in order, and the new rows come by their ids.
    void planosDasConsultas()
    {
        // Fifty people with distinct documents and days cycling 01..28, e.g. i = 30 gives
        // "2024-01-03", so the planner sees a table with real rows.
        for (int i = 0; i < 50; ++i)
            gravar(consulta(QStringLiteral("Pessoa %1").arg(i), QStringLiteral("%1").arg(11144477700 + i),
                            QStringLiteral("2024-01-%1 09:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0'))));

        // Values are bound in order: document, environment, day.
        const QStringList anterior = plano(Consultas::sqlAnterior(), {QStringLiteral("11144477735"),
                                                                      QStringLiteral("producao"),
                                                                      QStringLiteral("2024-01-01")});
        QVERIFY2(anterior.join('\n').contains(
                     QStringLiteral("SEARCH consultas USING INDEX idx_consultas_documento (documento=?)")),
                 qPrintable(anterior.join('\n')));
        // No step may scan the table or an index from end to end.
        QVERIFY2(!anterior.join('\n').contains(QStringLiteral("SCAN")), qPrintable(anterior.join('\n')));

        // Without an id bound, the list must be read from its covering index alone, in index
        // order, with no sort step.
        const QStringList lista = plano(Consultas::sqlResumos(false), {});
        QCOMPARE(lista, QStringList{QStringLiteral("SCAN consultas USING COVERING INDEX idx_consultas_lista")});

        // With an id bound, the new rows are found by a rowid range instead of the list index.
        const QStringList novas = plano(Consultas::sqlResumos(true), {qint64(40)});
        QCOMPARE(novas, QStringList{QStringLiteral("SEARCH consultas USING INTEGER PRIMARY KEY (rowid>?)")});
    }

    // A file from before the list's index gets it at its next start, and its tables stay as they were.
    void indiceNumArquivoAntigo()
    {
        gravar(consulta(QStringLiteral("Ana"), QStringLiteral("11144477735"), "2024-01-10 09:00:00"));
        QSqlQuery q;
        // Dropping the index makes the file look like one written before the list index existed.
        QVERIFY(q.exec(QStringLiteral("DROP INDEX idx_consultas_lista")));
        QVERIFY(q.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name")));
        QStringList tabelas;
        while (q.next())
            tabelas << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        // The query is finished before closing, so fecharBanco can close the connection; the next
        // inicializar then really reopens the file.
        q.finish();
        Testes::fecharBanco();

        // Start-up must recreate the index while leaving every table definition byte for byte as
        // it was.
        QVERIFY(DbLocal::inicializar());
        QSqlQuery depois;
        QVERIFY(depois.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name")));
        QStringList tabelasDepois;
        while (depois.next())
            tabelasDepois << depois.value(0).toString() + QLatin1Char('|') + depois.value(1).toString();
        QCOMPARE(tabelasDepois, tabelas);
        QCOMPARE(plano(Consultas::sqlResumos(false), {}),
                 QStringList{QStringLiteral("SCAN consultas USING COVERING INDEX idx_consultas_lista")});
        // The one row recorded before the restart is still read.
        QCOMPARE(ler().size(), 1);
    }
};

QTEST_MAIN(TestConsultasLista)
#include "test_consultas_lista.moc"
