/*
 * Checks the settings store CfgApp against the cfg_app table: defaults for absent keys, empty
 * versus NULL values, one row per key on overwrite, texts kept exactly, and a closed, never-opened
 * or table-less database. Each test starts from cleared data and a freshly initialised database,
 * so no row from one test reaches the next. The two helpers query the table directly through
 * QSqlQuery's default connection, so checks see what was stored rather than what CfgApp reports.
 */
#include "base/cfg_app.h"
#include "arquivo/db_local.h"
#include "pasta_programa.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// Returns -1 when the query cannot run, as when the table is gone, so a failed lookup never passes
// for a count of 0.
int linhasDaChave(const QString &chave)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM cfg_app WHERE chave = ?"));
    q.addBindValue(chave);
    if (!q.exec() || !q.next())
        return -1;
    return q.value(0).toInt();
}

// typeof() of the stored value: tells an empty text from NULL.
QString tipoGuardado(const QString &chave)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT typeof(valor) FROM cfg_app WHERE chave = ?"));
    q.addBindValue(chave);
    // With no row for the key, returns a text that no SQLite typeof() result such as text or null
    // can equal.
    if (!q.exec() || !q.next())
        return QStringLiteral("sem linha");
    return q.value(0).toString();
}

} // namespace

class TestCfgApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Testes::limparDados();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
    }
    void cleanupTestCase() { Testes::limparDados(); }

    // Reading with a default writes nothing: bloqueio_minutos still has 0 rows afterwards.
    void ausenteDaOPadrao()
    {
        QCOMPARE(CfgApp::valor("bloqueio_minutos", "10"), QString("10"));
        QCOMPARE(CfgApp::valor("bloqueio_ativo", "1"), QString("1"));
        QVERIFY(CfgApp::valor("token_api").isEmpty());
        QVERIFY(CfgApp::tema().isEmpty());
        QCOMPARE(linhasDaChave("bloqueio_minutos"), 0);
    }

    void vazioNaoEhOPadrao_data()
    {
        QTest::addColumn<QString>("gravado");
        QTest::newRow("vazio") << QString("");
        QTest::newRow("nulo") << QString();
    }
    // Either an empty or a null QString is read back as an empty text, never replaced by the
    // default 1.
    void vazioNaoEhOPadrao()
    {
        QFETCH(QString, gravado);
        CfgApp::salvar("bloqueio_ativo", gravado);
        QCOMPARE(CfgApp::valor("bloqueio_ativo", "1"), QString(""));
        QVERIFY(CfgApp::valor("bloqueio_ativo", "1").isEmpty());
        // An unset text is kept as an empty text, not as NULL.
        QCOMPARE(tipoGuardado("bloqueio_ativo"), QString("text"));
    }

    // A second save of a key updates its row rather than adding one; salvarTema writes the same
    // tema key that tema() reads.
    void sobrescreverMantemUmaLinha()
    {
        CfgApp::salvar("tema", "escuro");
        CfgApp::salvar("tema", "oceano");
        QCOMPARE(CfgApp::valor("tema", "x"), QString("oceano"));
        QCOMPARE(linhasDaChave("tema"), 1);

        CfgApp::salvarTema("floresta");
        QCOMPARE(CfgApp::tema(), QString("floresta"));
        QCOMPARE(linhasDaChave("tema"), 1);

        // Other keys are left alone.
        CfgApp::salvar("cad_nome", "Ana");
        CfgApp::salvar("tema", "");
        QCOMPARE(CfgApp::valor("cad_nome"), QString("Ana"));
        QCOMPARE(CfgApp::tema(), QString(""));
        // Counts every row: tema and cad_nome are the only two keys saved in this test.
        QSqlQuery q("SELECT COUNT(*) FROM cfg_app");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }

    void valorNuloLeComoVazio()
    {
        QSqlQuery q;
        QVERIFY(q.exec("INSERT INTO cfg_app (chave, valor) VALUES ('tamanho_letra', NULL)"));
        QCOMPARE(CfgApp::valor("tamanho_letra", "0"), QString(""));
    }

    // Rows cover accents, quotes and SQL-like text in values and keys, blanks at both ends, line
    // breaks and a 5000-character value; each must come back unchanged and in one row.
    void textosSaoGuardadosComoSao_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("valor");
        QTest::newRow("acentos") << "cad_cidade" << QString::fromUtf8("São João del-Rei ✓");
        QTest::newRow("aspas") << "cad_nome" << "O'Brien \"; DROP TABLE cfg_app; --";
        QTest::newRow("chave com aspas") << "it's" << "1";
        QTest::newRow("espacos") << "cad_uf" << "  MG  ";
        QTest::newRow("quebra de linha") << "x" << "a\nb\r\n";
        QTest::newRow("longo") << "token_api" << QString(5000, QLatin1Char('k'));
    }
    void textosSaoGuardadosComoSao()
    {
        QFETCH(QString, chave);
        QFETCH(QString, valor);
        CfgApp::salvar(chave, valor);
        QCOMPARE(CfgApp::valor(chave, "padrao"), valor);
        QCOMPARE(linhasDaChave(chave), 1);
    }

    // While closed, reads give the default and writes vanish; reopening shows escuro, saved before
    // closing, and no row for novo.
    void bancoFechado()
    {
        CfgApp::salvar("tema", "escuro");
        Testes::fecharBanco();

        QCOMPARE(CfgApp::valor("tema", "padrao"), QString("padrao"));
        QVERIFY(CfgApp::tema().isEmpty());
        CfgApp::salvar("tema", "oceano");
        CfgApp::salvar("novo", "1");

        // Reopened, the earlier value is there and the writes made while closed are not.
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
        QCOMPARE(CfgApp::valor("tema", "padrao"), QString("escuro"));
        QCOMPARE(linhasDaChave("novo"), 0);
    }

    // limparDados runs after init's opening, leaving CfgApp with no usable database: the save of 5
    // is dropped and reads keep returning 10.
    void bancoNuncaAberto()
    {
        Testes::limparDados();
        QCOMPARE(CfgApp::valor("bloqueio_minutos", "10"), QString("10"));
        CfgApp::salvar("bloqueio_minutos", "5");
        QCOMPARE(CfgApp::valor("bloqueio_minutos", "10"), QString("10"));
    }

    // With the table dropped, a save does not bring it back, so the read after it still gives the
    // default.
    void tabelaIlegivel()
    {
        CfgApp::salvar("tema", "escuro");
        QSqlQuery q;
        QVERIFY(q.exec("DROP TABLE cfg_app"));
        QCOMPARE(CfgApp::valor("tema", "padrao"), QString("padrao"));
        CfgApp::salvar("tema", "oceano");
        QCOMPARE(CfgApp::valor("tema", "padrao"), QString("padrao"));
    }
};

QTEST_GUILESS_MAIN(TestCfgApp)
#include "test_cfg_app.moc"
