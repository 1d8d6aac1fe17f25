/*
 * Checks the shared archive against one PostgreSQL server. falhas covers each failure kind with
 * its message, both from ServidorArquivo::testar and from ArquivoCompartilhado's own connection,
 * and checks that a mistyped password is written nowhere. The other tests check that a good test
 * leaves no tables, that ServidorEsquema::preparar builds tables that follow the local file, that
 * it runs twice or from four threads at once, and that the grants given to the counters' user are
 * enough. Rows get their own role and database through configDoDono, or start from the superuser's
 * settings. initTestCase must run first: it starts the server, resets local data, installs the
 * resolver and opens mudo_.
 */
#include "compartilhado/arquivo_compartilhado.h"
#include "arquivo/db_local.h"
#include "arquivo_de_teste.h"
#include "mensagens_log.h"
#include "pasta_programa.h"
#include "compartilhado/servidor_arquivo.h"
#include "compartilhado/servidor_esquema.h"
#include "servidor_postgres.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <thread>
#include <vector>

using ArquivoConfiguracao::Configuracao;
using ServidorFalhas::Falha;

namespace {

// A distinctive wrong password, looked for everywhere afterwards.
const QString kSenhaErrada = QStringLiteral("Errada-7f3a'\\ zz");

QStringList colunasLocais(const QString &tabela)
{
    QStringList nomes;
    QSqlQuery q;
    q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(tabela));
    while (q.next())
        nomes << q.value(1).toString();
    return nomes;
}

// Every file under `pasta` that holds `texto` (as UTF-8 bytes), but the test program itself.
QStringList arquivosCom(const QString &pasta, const QString &texto)
{
    QStringList achados;
    // Hidden files and subfolders are included, so settings or logs anywhere under the folder are
    // searched.
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // The test program itself holds the searched text as a literal, so it is skipped, compared
        // by canonical path.
        if (QFileInfo(f).canonicalFilePath() == QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath())
            continue;
        // Files of 64 MiB or more, and files that cannot be opened, count as not holding the text.
        if (f.size() < 64 * 1024 * 1024 && f.open(QIODevice::ReadOnly) && f.readAll().contains(texto.toUtf8()))
            achados << f.fileName();
    }
    return achados;
}

} // namespace

class TestServidorArquivo : public QObject
{
    Q_OBJECT

    Testes::ServidorPostgres servidor_;
    QTcpServer mudo_;  // takes connections and never says a word

    // The server's certificate is pinned when there is one, so no row stops at the new-certificate
    // step; plain text is allowed only when the server offers none.
    Configuracao config(const QString &banco, const QString &usuario) const
    {
        Configuracao c;
        c.ligado = true;
        c.servidor = servidor_.host();
        c.porta = servidor_.porta();
        c.banco = banco;
        c.usuario = usuario;
        c.certificado = servidor_.certificado();
        c.semCriptografia = c.certificado.isEmpty();
        return c;
    }

    // A role that owns a fresh database: the setting the user guide recommends.
    Configuracao configDoDono(QString *senha)
    {
        *senha = QStringLiteral("dono-%1").arg(QTest::currentDataTag() ? QTest::currentDataTag() : "x");
        // The password is 'dono-' plus the current data tag, or 'dono-x' in a test without data;
        // testeBemSucedido's first row gets 'dono-address'. The new database belongs to the new
        // role.
        const QString usuario = servidor_.criarUsuario(*senha);
        return config(servidor_.criarBanco(usuario), usuario);
    }

private Q_SLOTS:
    void initTestCase()
    {
        TESTES_USAR_POSTGRES(servidor_);
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
        // Names are answered here: a test never asks the network's name server.
        ServidorArquivo::usarResolvedor(&Testes::soNomesLocais);
        ServidorArquivo::definirTempos(2000, 2000, 2);
        // Port 0 lets the system pick a free port. mudo_ never reads or writes, so a client's
        // connection waits unanswered until its timeout.
        QVERIFY(mudo_.listen(QHostAddress::LocalHost, 0));
    }

    void cleanupTestCase()
    {
        // Resets the program's own connection to a default Configuracao before the local data is
        // cleared.
        ArquivoCompartilhado::reconfigurar(Configuracao());
        Testes::limparDados();
    }

    // Every way a connection can fail, with its own message, both for "Testar a conexão" and for the
    // program's own connection; and the password typed wrong is written nowhere.
    void falhas_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<int>("falha");
        QTest::newRow("unknown name") << "nome" << int(Falha::NaoEncontrado);
        QTest::newRow("nothing on the port") << "porta" << int(Falha::Recusou);
        QTest::newRow("silent server") << "mudo" << int(Falha::NaoRespondeu);
        QTest::newRow("wrong password") << "senha" << int(Falha::SenhaErrada);
        // A user that does not exist is reported the same way as a wrong password.
        QTest::newRow("unknown user") << "usuario" << int(Falha::SenhaErrada);
        QTest::newRow("database missing") << "banco" << int(Falha::BancoNaoExiste);
        QTest::newRow("may not enter the database") << "entrar" << int(Falha::SemPermissao);
        QTest::newRow("may not create the tables") << "criar" << int(Falha::SemPermissao);
        QTest::newRow("may not write in the tables") << "gravar" << int(Falha::SemPermissao);
        QTest::newRow("computer not allowed (pg_hba.conf)") << "hba" << int(Falha::ComputadorNaoAutorizado);
        QTest::newRow("database not in UTF8") << "codificacao" << int(Falha::Codificacao);
        QTest::newRow("no server typed") << "vazio" << int(Falha::SemEndereco);
    }
    void falhas()
    {
        QFETCH(QString, caso);
        QFETCH(int, falha);
        // Every row starts from the superuser on the postgres database with the superuser's
        // password, and changes only what its case needs.
        const QString superusuario = servidor_.superusuario();
        Configuracao c = config(QStringLiteral("postgres"), superusuario);
        QString senha = servidor_.senhaDoSuperusuario();
        QString detalhe;
        if (caso == QLatin1String("nome")) {
            // A name that Testes::soNomesLocais does not answer.
            c.servidor = QStringLiteral("servidor-da-loja");
        } else if (caso == QLatin1String("porta")) {
            // livre is destroyed at the end of this branch, so its port is closed again before
            // testar and the connection is refused.
            QTcpServer livre;
            QVERIFY(livre.listen(QHostAddress::LocalHost, 0));
            c.porta = livre.serverPort();
        } else if (caso == QLatin1String("mudo")) {
            c.porta = mudo_.serverPort();
        } else if (caso == QLatin1String("senha")) {
            c = configDoDono(&senha);
            // The owner role with a wrong password; this distinctive value is looked for
            // everywhere at the end.
            senha = kSenhaErrada;
        } else if (caso == QLatin1String("usuario")) {
            c.usuario = QStringLiteral("ninguem_aqui");
            senha = kSenhaErrada;
        } else if (caso == QLatin1String("banco")) {
            c.banco = QStringLiteral("banco_que_nao_existe");
        } else if (caso == QLatin1String("entrar")) {
            c = configDoDono(&senha);
            // REVOKE CONNECT from PUBLIC on the owner's database leaves the second role, whose
            // password is 'outra', without the right to enter.
            const QString outro = servidor_.criarUsuario(QStringLiteral("outra"));
            QVERIFY(servidor_.executar(QStringLiteral("REVOKE CONNECT ON DATABASE %1 FROM PUBLIC").arg(c.banco),
                                       QStringLiteral("postgres")));
            c.usuario = outro;
            senha = QStringLiteral("outra");
        } else if (caso == QLatin1String("criar")) {
            // The superuser's database: since PostgreSQL 15 nobody else may create tables in it.
            c.banco = servidor_.criarBanco();
            c.usuario = servidor_.criarUsuario(QStringLiteral("visitante"));
            senha = QStringLiteral("visitante");
        } else if (caso == QLatin1String("gravar")) {
            // The superuser prepares the tables through a separate 'admin' connection; the role
            // 'leitor' then gets only SELECT on the two tables, so writing must fail.
            c.banco = servidor_.criarBanco();
            ServidorFalhas::Diagnostico d;
            QVERIFY(ServidorArquivo::abrir(QStringLiteral("admin"), c, senha, false, &d));
            QVERIFY(ServidorEsquema::preparar(QSqlDatabase::database(QStringLiteral("admin")), c, false, &d));
            ServidorArquivo::fechar(QStringLiteral("admin"));
            c.usuario = servidor_.criarUsuario(QStringLiteral("leitor"));
            senha = QStringLiteral("leitor");
            QVERIFY(servidor_.executar(QStringLiteral("GRANT SELECT ON consultas, credito_config TO %1").arg(c.usuario),
                                       c.banco));
        } else if (caso == QLatin1String("hba")) {
            // The row expects ComputadorNaoAutorizado for a role with this name.
            c.usuario = servidor_.criarUsuario(QStringLiteral("barrado"), QStringLiteral("tarvela_barrado"));
            senha = QStringLiteral("barrado");
        } else if (caso == QLatin1String("codificacao")) {
            // PostgreSQL only allows an encoding and locale different from template1 when
            // template0 is the template; detalhe passes SQL_ASCII into the expected message.
            c.banco = servidor_.criarBanco(QString(), QStringLiteral("ENCODING 'SQL_ASCII' LC_COLLATE 'C' LC_CTYPE 'C' "
                                                                     "TEMPLATE template0"));
            detalhe = QStringLiteral("SQL_ASCII");
        } else if (caso == QLatin1String("vazio")) {
            c.servidor.clear();
        }

        // Created before either connection attempt, so its lookups below cover what both of them
        // log.
        Testes::MensagensLog log;
        const ServidorArquivo::Teste t = ServidorArquivo::testar(c, senha);
        QVERIFY2(int(t.diagnostico.falha) == falha, qPrintable(QStringLiteral("falha %1, esperada %2: %3")
                                                                  .arg(int(t.diagnostico.falha)).arg(falha)
                                                                  .arg(t.diagnostico.mensagem)));
        // The expected text is built from the same settings and detalhe. SemPermissao messages
        // only need to start with the text built without detalhe, so they may carry more after it.
        const QString esperada = ServidorFalhas::mensagem(Falha(falha), c, detalhe);
        if (Falha(falha) == Falha::SemPermissao)
            QVERIFY2(t.diagnostico.mensagem.startsWith(ServidorFalhas::mensagem(Falha(falha), c)),
                     qPrintable(t.diagnostico.mensagem));
        else
            QCOMPARE(t.diagnostico.mensagem, esperada);

        // The program's own connection says the same in the status bar's reason.
        ArquivoCompartilhado::reconfigurar(c);
        ArquivoCompartilhado::definirSenha(senha);
        // The program's connection must fail, report ForaDoAr, and give as its reason exactly the
        // message testar gave.
        QVERIFY(!ArquivoCompartilhado::conectar(true));
        QCOMPARE(ArquivoCompartilhado::situacao(), ArquivoCompartilhado::Situacao::ForaDoAr);
        QCOMPARE(ArquivoCompartilhado::motivo(), t.diagnostico.mensagem);
        ArquivoCompartilhado::reconfigurar(Configuracao());

        // Only the 'senha' and 'usuario' rows use kSenhaErrada. The search also uses the prefix
        // before the quote, backslash and space, which catches copies that were escaped or cut
        // there.
        if (senha == kSenhaErrada) {
            QVERIFY(!t.diagnostico.mensagem.contains(kSenhaErrada));
            QVERIFY(log.com(kSenhaErrada).isEmpty());
            QVERIFY(log.com(QStringLiteral("Errada-7f3a")).isEmpty());
            QCOMPARE(arquivosCom(Testes::pastaDoPrograma(), QStringLiteral("Errada-7f3a")), QStringList());
            QVERIFY(!servidor_.registroDoServidor().contains(QStringLiteral("Errada-7f3a")));
        }
    }

    // A good connection works whether the name or the address was typed, and the test leaves nothing behind.
    void testeBemSucedido_data()
    {
        QTest::addColumn<QString>("servidor");
        QTest::newRow("address") << "127.0.0.1";
        QTest::newRow("name") << "localhost";
    }
    void testeBemSucedido()
    {
        QFETCH(QString, servidor);
        QString senha;
        Configuracao c = configDoDono(&senha);
        c.servidor = servidor;
        const ServidorArquivo::Teste t = ServidorArquivo::testar(c, senha);
        QVERIFY2(t.diagnostico.ok(), qPrintable(t.diagnostico.mensagem));
        // On a fresh database the count comes back as -1, and the two to_regclass checks confirm
        // testar left no table behind.
        QCOMPARE(t.consultas, qint64(-1));
        QVERIFY(servidor_.valor(QStringLiteral("SELECT to_regclass('consultas') IS NULL"), c.banco).toBool());
        QVERIFY(servidor_.valor(QStringLiteral("SELECT to_regclass('credito_config') IS NULL"), c.banco).toBool());
    }

    // The tables of the local file that the counters share, with the same columns in the same order, plus the key
    // and the counter; made twice without harm.
    void esquema()
    {
        QString senha;
        const Configuracao c = configDoDono(&senha);
        ServidorFalhas::Diagnostico d;
        // preparar runs twice on one open connection, with a row inserted between the runs, to
        // show the second run keeps existing data.
        QVERIFY(ServidorArquivo::abrir(QStringLiteral("esquema"), c, senha, true, &d));
        {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("esquema"));
            QVERIFY2(ServidorEsquema::preparar(db, c, false, &d), qPrintable(d.mensagem));
            QVERIFY(servidor_.executar(QStringLiteral("INSERT INTO credito_config (id, operador) VALUES (1, 'OP')"),
                                       c.banco));
            QVERIFY2(ServidorEsquema::preparar(db, c, false, &d), qPrintable(d.mensagem));
        }
        ServidorArquivo::fechar(QStringLiteral("esquema"));
        QCOMPARE(servidor_.valor(QStringLiteral("SELECT operador FROM credito_config"), c.banco).toString(),
                 QStringLiteral("OP"));
        // One identity of the archive, made once.
        QCOMPARE(servidor_.linhas(QStringLiteral("SELECT id, length(identidade) FROM identidade_do_arquivo"), c.banco),
                 QStringList{QStringLiteral("1|36")});

        // linhas gives each row as its columns joined by '|', for example 'id|bigint', so section
        // 0 is the column name.
        const auto colunas = [&](const QString &tabela) {
            return servidor_.linhas(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                                   "WHERE table_name = '%1' ORDER BY ordinal_position")
                                        .arg(tabela),
                                    c.banco);
        };
        QStringList nomes;
        for (const QString &linha : colunas(QStringLiteral("consultas")))
            nomes << linha.section(QLatin1Char('|'), 0, 0);
        // The server's consultas must have the local columns in the same order, with chave and
        // balcao added last; credito_config must match the local table exactly.
        const QStringList esperadas = colunasLocais(QStringLiteral("consultas")) + QStringList{"chave", "balcao"};
        QCOMPARE(nomes, esperadas);
        nomes.clear();
        for (const QString &linha : colunas(QStringLiteral("credito_config")))
            nomes << linha.section(QLatin1Char('|'), 0, 0);
        QCOMPARE(nomes, colunasLocais(QStringLiteral("credito_config")));
        // Types as PostgreSQL names them.
        const QStringList tipos = colunas(QStringLiteral("consultas"));
        QVERIFY(tipos.contains(QStringLiteral("id|bigint")));
        QVERIFY(tipos.contains(QStringLiteral("restricao|integer")));
        QVERIFY(tipos.contains(QStringLiteral("resposta_gz_b64|text")));
        // The time sorts byte by byte, as on the local file.
        QCOMPARE(servidor_.valor(QStringLiteral("SELECT collation_name FROM information_schema.columns "
                                                "WHERE table_name = 'consultas' AND column_name = 'consultado_em'"),
                                 c.banco)
                     .toString(),
                 QStringLiteral("C"));
    }

    // Counters starting at the same moment on an empty database: every one gets in, the tables are made once.
    void balcoesAoMesmoTempo()
    {
        // Three rounds, each on a new empty database, give the race more than one chance to show.
        for (int rodada = 0; rodada < 3; ++rodada) {
            QString senha;
            const Configuracao c = configDoDono(&senha);
            const int n = 4;
            // prontos works as a barrier. Each thread counts itself once abrir returns, even on
            // failure, so none waits forever. Those that opened a connection spin until all n have
            // counted, so their preparar calls start together.
            std::atomic<int> prontos{0};
            std::vector<int> certos(n, 0);
            std::vector<QString> mensagens(n);
            std::vector<std::thread> balcoes;
            for (int i = 0; i < n; ++i) {
                // Each thread uses its own connection name, because a QSqlDatabase connection
                // belongs to the thread that made it. certos and mensagens are written by index
                // and read only after every join.
                balcoes.emplace_back([&, i] {
                    const QString nome = QStringLiteral("balcao_%1_%2").arg(rodada).arg(i);
                    ServidorFalhas::Diagnostico d;
                    if (ServidorArquivo::abrir(nome, c, senha, false, &d)) {
                        ++prontos;
                        while (prontos.load() < n)
                            std::this_thread::yield();
                        // database(nome, false) fetches the connection without opening it again; a
                        // thread whose abrir failed leaves certos[i] at 0, and its message is
                        // shown below.
                        certos[i] = ServidorEsquema::preparar(QSqlDatabase::database(nome, false), c, false, &d);
                    } else {
                        ++prontos;
                    }
                    mensagens[i] = d.mensagem;
                    ServidorArquivo::fechar(nome);
                });
            }
            for (std::thread &t : balcoes)
                t.join();
            for (int i = 0; i < n; ++i)
                QVERIFY2(certos[i], qPrintable(mensagens[i]));
            // However the four threads interleaved, exactly the two tables exist.
            QCOMPARE(servidor_.valor(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename IN "
                                                    "('consultas', 'credito_config')"),
                                     c.banco)
                         .toInt(),
                     2);
        }
    }

    // An administrator may make the tables and give the counters' user only what the guide names.
    void direitosDoGuia()
    {
        // The superuser prepares the tables. The counters' role owns nothing and may create
        // nothing; it gets only the grants below.
        const QString banco = servidor_.criarBanco();
        Configuracao admin = config(banco, servidor_.superusuario());
        ServidorFalhas::Diagnostico d;
        QVERIFY(ServidorArquivo::abrir(QStringLiteral("admin"), admin, servidor_.senhaDoSuperusuario(), false, &d));
        QVERIFY(ServidorEsquema::preparar(QSqlDatabase::database(QStringLiteral("admin")), admin, false, &d));
        ServidorArquivo::fechar(QStringLiteral("admin"));
        const QString usuario = servidor_.criarUsuario(QStringLiteral("balcao"));
        QVERIFY(servidor_.executar(
            QStringLiteral("GRANT SELECT, INSERT, UPDATE ON consultas, credito_config TO %1").arg(usuario), banco));
        QVERIFY(servidor_.executar(QStringLiteral("GRANT SELECT ON identidade_do_arquivo TO %1").arg(usuario), banco));
        const Configuracao c = config(banco, usuario);
        const ServidorArquivo::Teste t = ServidorArquivo::testar(c, QStringLiteral("balcao"));
        QVERIFY2(t.diagnostico.ok(), qPrintable(t.diagnostico.mensagem));
        // The count is 0 here because the tables exist and are empty, unlike the -1 in
        // testeBemSucedido.
        QCOMPARE(t.consultas, qint64(0));
        // And a consultation goes in (the id comes from the table's own sequence).
        QVERIFY(ServidorArquivo::abrir(QStringLiteral("balcao"), c, QStringLiteral("balcao"), false, &d));
        {
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("balcao")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO consultas (nome, consultado_em, chave) "
                                          "VALUES ('Ana', '2024-03-05 10:00:00', 'k1')")));
        }
        ServidorArquivo::fechar(QStringLiteral("balcao"));
        // Counted through the superuser's helper after the counter's connection is closed.
        QCOMPARE(servidor_.valor(QStringLiteral("SELECT count(*) FROM consultas"), banco).toInt(), 1);
    }
};

QTEST_MAIN(TestServidorArquivo)
#include "test_servidor_arquivo.moc"
