/*
 * Checks where DbLocal keeps its data and how it opens, shapes and backs up the database. The data
 * folder is the program folder when a write probe succeeds there and no mark file is present;
 * otherwise it is the user's folder. Each test starts from cleared data through `init`, and
 * `cleanup` removes the mark, so a test that sends data to the user's folder does not affect the
 * next one. The helpers read the default connection that `DbLocal::inicializar` opens, and list
 * the backup folder.
 */
#include "ambiente_usuario.h"
#include "arquivo/db_local.h"
#include "pasta_programa.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

QStringList linhas(const QString &sql)
{
    QStringList saida;
    QSqlQuery q;
    if (!q.exec(sql))
        return {QStringLiteral("ERRO")};
    while (q.next()) {
        QStringList campos;
        for (int i = 0; i < q.record().count(); ++i)
            campos << q.value(i).toString();
        saida << campos.join(QLatin1Char('|'));
    }
    return saida;
}

// Path of the mark file inside the program folder; while it exists, `dadosJuntoDoPrograma` answers
// false and the data moves to the user's folder.
QString marcaNoPrograma()
{
    return Testes::pastaDoPrograma() + QLatin1Char('/') + QLatin1String(DbLocal::marcaDadosNoUsuario);
}

// Writes a one-byte file. It is used both to place the mark and to put a plain file where a folder
// is expected.
void criarArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly))
        f.write("x");
}

// Hidden files are listed too, so backups left under dot-prefixed temporary names would show up in
// the comparisons.
QStringList backups()
{
    QDir dir(DbLocal::pastaDeBackups());
    return dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestDbLocal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Testes::limparDados(); }
    // Runs after every test, including those that fail before cleaning up after themselves.
    void cleanup() { QFile::remove(marcaNoPrograma()); }
    void cleanupTestCase() { Testes::limparDados(); }

    void pastaGravavel_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("gravavel");
        QTest::newRow("pasta comum") << "pasta" << true;
        // The path exists but is a regular file, so no file can be created inside it.
        QTest::newRow("arquivo comum no lugar da pasta") << "arquivo" << false;
        // The parent is a regular file, so this folder can never exist.
        QTest::newRow("pasta dentro de um arquivo") << "arquivo/pasta" << false;
        QTest::newRow("pasta que nao existe") << "nenhuma" << false;
    }
    void pastaGravavel()
    {
        QFETCH(QString, caso);
        QFETCH(bool, gravavel);
        // Removed with everything in it when the function returns, so each data row starts from
        // fresh entries.
        QTemporaryDir base;
        QVERIFY(QDir().mkpath(base.filePath("pasta")));
        criarArquivo(base.filePath("arquivo"));
        QCOMPARE(DbLocal::pastaGravavel(base.filePath(caso)), gravavel);
        // The probe leaves nothing behind.
        QCOMPARE(QDir(base.filePath("pasta")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        // Whatever the folder, the rule follows the probe when no mark is there.
        QCOMPARE(DbLocal::dadosJuntoDoPrograma(base.filePath(caso)), gravavel);
    }

#ifdef Q_OS_UNIX
    // Permissions as an ordinary user meets them. Root ignores them, so then an unprivileged child checks.
    void pastaSemPermissao_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<bool>("gravavel");
        QTest::newRow("so leitura") << 0555 << false;
        QTest::newRow("aberta a todos") << 0777 << true;
    }
    void pastaSemPermissao()
    {
        QFETCH(int, modo);
        QFETCH(bool, gravavel);
        QTemporaryDir base;
        const QString pasta = base.filePath("programa");
        QVERIFY(QDir().mkpath(pasta));
        // Lets other users enter the temporary folder, so only the mode of `programa` decides the
        // result for the unprivileged child.
        QVERIFY(::chmod(QFile::encodeName(base.path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(pasta).constData(), mode_t(modo)) == 0);
        // An ordinary user can check directly, including the placement rule that follows the
        // probe.
        if (geteuid() != 0) {
            QCOMPARE(DbLocal::pastaGravavel(pasta), gravavel);
            QCOMPARE(DbLocal::dadosJuntoDoPrograma(pasta), gravavel);
            return;
        }
        // The child reports through its exit code: 0 means writable, 1 means not, and 3 means it
        // could not drop privileges.
        const pid_t filho = fork();
        QVERIFY(filho >= 0);
        if (filho == 0) {
            // "nobody": no write permission beyond what the folder's mode gives everyone.
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            // `_exit` ends the child without running the parent's exit handlers or flushing its
            // copied stdio buffers.
            _exit(DbLocal::pastaGravavel(pasta) ? 0 : 1);
        }
        int estado = 0;
        QCOMPARE(waitpid(filho, &estado, 0), filho);
        // A child killed by a signal has no exit status to compare.
        QVERIFY(WIFEXITED(estado));
        QVERIFY2(WEXITSTATUS(estado) != 3, "could not become an unprivileged user");
        QCOMPARE(WEXITSTATUS(estado) == 0, gravavel);
    }
#endif

    void marcaDoSistemaMandaParaOUsuario()
    {
        QTemporaryDir programa;
        // With no mark, the writable temporary folder keeps the data beside the program.
        QVERIFY(DbLocal::dadosJuntoDoPrograma(programa.path()));
        criarArquivo(programa.filePath(QLatin1String(DbLocal::marcaDadosNoUsuario)));
        QVERIFY(!DbLocal::dadosJuntoDoPrograma(programa.path()));
    }

    void dadosJuntoDoProgramaGravavel()
    {
        Testes::CasaTemporaria casa;
        // Nothing is marked and the program folder is writable, so every path is under the program
        // folder and nothing reaches the temporary home.
        QCOMPARE(DbLocal::pastaDeDados(), Testes::pastaDoPrograma());
        QCOMPARE(DbLocal::pastaDeBackups(), Testes::pastaDoPrograma() + "/db-backup");
        QCOMPARE(DbLocal::caminhoDb(), Testes::pastaDoPrograma() + "/db/tarvela.db");
        QCOMPARE(casa.arquivos(), QStringList());
    }

    // An installed copy: the database, its backups and nothing else go to the user's folder.
    void dadosNaPastaDoUsuario()
    {
#ifdef Q_OS_WIN
        QSKIP("the user's folder comes from the Windows profile, which a test cannot point elsewhere");
#endif
        Testes::CasaTemporaria casa;
        QVERIFY(casa.valida());
        criarArquivo(marcaNoPrograma());
        // The same folder whether or not start-up has named the program yet (this test never does).
        const QString usuario = casa.dados() + "/Brivel/Tarvela";
        // The name is still the test binary's own, which shows that the user's folder does not
        // depend on it.
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("test_db_local"));
        QCOMPARE(DbLocal::pastaDoUsuario(), usuario);
        QCOMPARE(DbLocal::pastaDeDados(), usuario);
        QCOMPARE(DbLocal::pastaDeBackups(), usuario + "/db-backup");

        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
        QCOMPARE(QSqlDatabase::database().databaseName(), usuario + "/db/tarvela.db");
        QVERIFY(QFile::exists(usuario + "/db/tarvela.db"));
        QVERIFY2(DbLocal::backupDoDia(&erro), qPrintable(erro));
        QCOMPARE(QDir(usuario + "/db-backup").entryList(QDir::Files).size(), 1);
        // Closed before the files are inspected.
        Testes::fecharBanco();

        QVERIFY(!QFileInfo::exists(Testes::pastaDoPrograma() + "/db"));
        QVERIFY(!QFileInfo::exists(Testes::pastaDoPrograma() + "/db-backup"));
        // The prefix covers both "db/" and "db-backup/", so any other file written under the home
        // fails the test and is named in the message.
        for (const QString &arquivo : casa.arquivos())
            QVERIFY2(arquivo.startsWith(".local/share/Brivel/Tarvela/db"), qPrintable(arquivo));
    }

    void esquemaNumaPastaVazia()
    {
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
        QCOMPARE(DbLocal::caminhoDb(), Testes::pastaDoPrograma() + "/db/tarvela.db");
        QVERIFY(QFile::exists(DbLocal::caminhoDb()));
        // A freshly created database reports schema version 1.
        QCOMPARE(DbLocal::versaoBanco(), 1);
        QCOMPARE(linhas("PRAGMA journal_mode"), QStringList{"wal"});

        // Objects whose names start with "sqlite_" are left out, since SQLite creates those
        // itself.
        QCOMPARE(linhas("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name"),
                 (QStringList{"table|arquivo_envios", "table|cfg_app", "table|consultas", "table|credito_config",
                              "index|idx_arquivo_envios_esperando", "index|idx_consultas_data",
                              "index|idx_consultas_documento", "index|idx_consultas_lista"}));
        // The shared archive's outbox: one key per consultation, the waiting ones in a partial index.
        QCOMPARE(linhas("PRAGMA table_info(arquivo_envios)"),
                 (QStringList{"0|consulta_id|INTEGER|0||1", "1|chave|TEXT|1||0", "2|balcao|TEXT|1|''|0",
                              "3|enviada|INTEGER|1|0|0"}));
        // cid|name|type|notnull|dflt_value|pk
        QCOMPARE(linhas("PRAGMA table_info(cfg_app)"),
                 (QStringList{"0|chave|TEXT|0||1", "1|valor|TEXT|0||0"}));
        QCOMPARE(linhas("PRAGMA table_info(credito_config)"),
                 (QStringList{"0|id|INTEGER|0||1", "1|operador|TEXT|1|''|0", "2|produto_pf|TEXT|1|''|0",
                              "3|produto_pj|TEXT|1|''|0", "4|ambiente|TEXT|1|'producao'|0",
                              "5|alterado_em|TEXT|0||0"}));
        QCOMPARE(linhas("PRAGMA table_info(consultas)"),
                 (QStringList{"0|id|INTEGER|0||1", "1|nome|TEXT|1|''|0", "2|documento|TEXT|1|''|0",
                              "3|tipo|TEXT|1|'F'|0", "4|produto|TEXT|0|''|0", "5|ambiente|TEXT|0|'producao'|0",
                              "6|protocolo|TEXT|0|''|0", "7|restricao|INTEGER|1|0|0",
                              "8|autorizacao_data|TEXT|0|''|0", "9|autorizacao_forma|TEXT|0|''|0",
                              "10|usuario|TEXT|0|''|0", "11|consultado_em|TEXT|1||0",
                              "12|resposta_gz_b64|TEXT|0|''|0"}));
        // `index_info` rows read seqno|cid|name, so "0|2|documento" is column 2 of `consultas`.
        QCOMPARE(linhas("PRAGMA index_info(idx_consultas_documento)"), QStringList{"0|2|documento"});
        QCOMPARE(linhas("PRAGMA index_info(idx_consultas_data)"), QStringList{"0|11|consultado_em"});
        // The history's list reads this index alone, in the list's order.
        QCOMPARE(linhas("PRAGMA index_info(idx_consultas_lista)"),
                 (QStringList{"0|11|consultado_em", "1|0|id", "2|1|nome", "3|2|documento", "4|7|restricao",
                              "5|6|protocolo", "6|5|ambiente"}));

        // The constraints do their job: one settings row only, ids never reused.
        QSqlQuery q;
        // The insert is refused, so the table can hold only its one settings row.
        QVERIFY(!q.exec("INSERT INTO credito_config (id) VALUES (2)"));
        QVERIFY(q.exec("INSERT INTO consultas (consultado_em) VALUES ('x')"));
        QVERIFY(q.exec("DELETE FROM consultas"));
        QVERIFY(q.exec("INSERT INTO consultas (consultado_em) VALUES ('y')"));
        // The first row took id 1 and was deleted, yet the next row gets id 2: ids keep rising
        // instead of restarting at 1 once the table is empty.
        QCOMPARE(linhas("SELECT id FROM consultas"), QStringList{"2"});
    }

    void segundaAberturaNaoAlteraNada()
    {
        QVERIFY(DbLocal::inicializar());
        QSqlQuery q;
        QVERIFY(q.exec("INSERT INTO cfg_app (chave, valor) VALUES ('a', 'b')"));
        // A version that no migration sets, so a reopen that rewrote the schema or reset the
        // version would show up.
        QVERIFY(q.exec("PRAGMA user_version = 7"));
        // Releases the statement before the connection is closed.
        q.finish();
        const QStringList esquema = linhas("SELECT sql FROM sqlite_master ORDER BY name");
        Testes::fecharBanco();

        QVERIFY(DbLocal::inicializar());
        // The reopen keeps the stored version, the schema text and the existing rows.
        QCOMPARE(DbLocal::versaoBanco(), 7);
        QCOMPARE(linhas("SELECT sql FROM sqlite_master ORDER BY name"), esquema);
        QCOMPARE(linhas("SELECT chave, valor FROM cfg_app"), QStringList{"a|b"});
    }

    void bancoQueNaoAbre()
    {
        // A file where the "db" folder should be: the folder can't be made, so the file can't be opened.
        QFile bloqueio(Testes::pastaDoPrograma() + "/db");
        QVERIFY(bloqueio.open(QIODevice::WriteOnly));
        bloqueio.close();
        QString erro;
        QVERIFY(!DbLocal::inicializar(&erro));
        QVERIFY(!erro.isEmpty());
        // A null error pointer is accepted and still reports the failure.
        QVERIFY(!DbLocal::inicializar(nullptr));
    }

    void backupSemBancoAberto()
    {
        QString erro;
        // Nothing in this test opens the database, so the backup must refuse with this exact
        // message.
        QVERIFY(!DbLocal::backupDoDia(&erro));
        QCOMPARE(erro, QStringLiteral("O banco de dados não está aberto."));
    }

    void backupSubstituiOMesmoDiaApenas()
    {
        QVERIFY(DbLocal::inicializar());
        QDir().mkpath(DbLocal::pastaDeBackups());
        const QDate hoje = QDate::currentDate();
        const QString dia = hoje.toString("dd");
        // This gives a different two-digit day that is still valid: on the 1st it takes the 2nd,
        // and on the 15th it takes the 14th.
        const QString outroDia = hoje.addDays(hoje.day() == 1 ? 1 : -1).toString("dd");
        // An earlier backup today (last month's same day looks the same) and one of another day.
        for (const QString &nome : {"db-" + dia + "-00h01.db", "db-" + outroDia + "-09h00.db"}) {
            QFile f(DbLocal::pastaDeBackups() + "/" + nome);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("antigo");
        }
        QSqlQuery q;
        QVERIFY(q.exec("INSERT INTO cfg_app (chave, valor) VALUES ('marca', 'presente')"));

        // The query must stay alive while the backup runs only if the backup can cope; it can't: finish it.
        q.finish();
        QString erro;
        QVERIFY2(DbLocal::backupDoDia(&erro), qPrintable(erro));
        // A second backup on the same day must replace the first instead of adding a file.
        QVERIFY2(DbLocal::backupDoDia(&erro), qPrintable(erro));

        const QStringList lista = backups();
        // Today's earlier file was replaced, and the other day's file was kept.
        QCOMPARE(lista.size(), 2);
        QVERIFY(lista.contains("db-" + outroDia + "-09h00.db"));
        QString deHoje;
        for (const QString &nome : lista) {
            if (nome.startsWith("db-" + dia + "-"))
                deHoje = nome;
        }
        QVERIFY(QRegularExpression("^db-\\d\\d-\\d\\dh\\d\\d\\.db$").match(deHoje).hasMatch());
        // The planted "00h01" name can survive only if the backups really ran at 00h01.
        QVERIFY(deHoje != "db-" + dia + "-00h01.db" || QTime::currentTime().toString("HH'h'mm") == "00h01");

        // The backup is a complete, healthy database.
        {
            // A separately named connection, so the default one stays untouched.
            QSqlDatabase copia = QSqlDatabase::addDatabase("QSQLITE", "copia");
            copia.setDatabaseName(DbLocal::pastaDeBackups() + "/" + deHoje);
            QVERIFY(copia.open());
            QSqlQuery c(copia);
            QVERIFY(c.exec("PRAGMA integrity_check") && c.next());
            QCOMPARE(c.value(0).toString(), QStringLiteral("ok"));
            QVERIFY(c.exec("SELECT valor FROM cfg_app WHERE chave = 'marca'") && c.next());
            QCOMPARE(c.value(0).toString(), QStringLiteral("presente"));
        }
        // The block has already destroyed `copia` and `c`, so no handle still uses the connection
        // when it is removed.
        QSqlDatabase::removeDatabase("copia");
    }

    void backupQueFalhaGuardaOAnterior()
    {
        QVERIFY(DbLocal::inicializar());
        QString erro;
        QVERIFY2(DbLocal::backupDoDia(&erro), qPrintable(erro));
        const QStringList antes = backups();
        QCOMPARE(antes.size(), 1);
        QFile anterior(DbLocal::pastaDeBackups() + "/" + antes.first());
        QVERIFY(anterior.open(QIODevice::ReadOnly));
        // Kept so the test can show afterwards that the failed backup left the earlier file
        // unchanged.
        const QByteArray conteudo = anterior.readAll();
        anterior.close();

        // An open statement on the connection makes VACUUM INTO refuse to run.
        QSqlQuery aberta;
        QVERIFY(aberta.exec("SELECT 1 UNION ALL SELECT 2"));
        // Only the first of two rows is read, which leaves the statement pending.
        QVERIFY(aberta.next());
        QVERIFY(!DbLocal::backupDoDia(&erro));
        QVERIFY2(erro.startsWith("Não foi possível fazer o backup: "), qPrintable(erro));
        aberta.finish();

        // Same names and same bytes: the failed attempt neither removed nor overwrote the day's
        // backup.
        QCOMPARE(backups(), antes);
        QVERIFY(anterior.open(QIODevice::ReadOnly));
        QCOMPARE(anterior.readAll(), conteudo);
    }
};

// Runs the tests under a QCoreApplication, without GUI, whose application name comes from the
// executable.
QTEST_GUILESS_MAIN(TestDbLocal)
#include "test_db_local.moc"
