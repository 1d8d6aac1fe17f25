/*
 * Runs a PostgreSQL server for tests through scripts/pg-teste.sh and Qt's QPSQL driver. Either the
 * shared server is found through the folder in TARVELA_TESTE_PG, or a new one is started in a
 * temporary folder; in both cases lerEndereco reads the port, user and password the script wrote
 * and checks that the server answers. Every SQL helper goes through conexao, which keeps one named
 * Qt connection per database and reopens it when closed. Created databases and roles are listed
 * and dropped in the destructor, while a server of the test's own is removed whole by the script.
 */
#include "servidor_postgres.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

namespace Testes {

namespace {

// Shared by every instance, because Qt connection names are global to the process and
// "teste_admin_N" must not repeat across objects.
int g_contador = 0;

QString nomeNovo(const QString &prefixo)
{
    // Id128 gives hex digits with no braces or dashes, so the name has only letters, digits and
    // "_" and can go unquoted into CREATE DATABASE or CREATE ROLE.
    return prefixo + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace

bool postgresObrigatorio()
{
    // Only the exact value "1" counts; any other value, or none, means a missing server leads to a
    // skip.
    return qEnvironmentVariable("TARVELA_TESTE_PG_OBRIGATORIO") == QLatin1String("1");
}

void ServidorPostgres::fecharConexoes()
{
    for (auto it = conexoes_.cbegin(); it != conexoes_.cend(); ++it) {
        {
            QSqlDatabase db = QSqlDatabase::database(it.value(), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(it.value());
    }
    conexoes_.clear();
}

ServidorPostgres::~ServidorPostgres()
{
    fecharConexoes();
    // The script's "remover" discards the whole server and its folder, so its databases and roles
    // need no dropping one by one.
    if (proprio_) {
        script(QStringLiteral("remover"));
        return;
    }
    // Databases go first because PostgreSQL refuses to drop a role that still owns a database;
    // WITH (FORCE) ends any sessions left open on them.
    for (const QString &banco : std::as_const(bancos_))
        executar(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(banco), QStringLiteral("postgres"));
    for (const QString &usuario : std::as_const(usuarios_))
        executar(QStringLiteral("DROP ROLE IF EXISTS %1").arg(usuario), QStringLiteral("postgres"));
    // The DROP statements reopened the "postgres" connection through conexao, so it is closed and
    // removed again.
    fecharConexoes();
}

bool ServidorPostgres::lerEndereco(const QString &pasta, QString *motivo)
{
    QFile arquivo(pasta + QStringLiteral("/endereco"));
    if (!arquivo.open(QIODevice::ReadOnly)) {
        *motivo = QStringLiteral("o servidor de teste não deixou o endereço em %1").arg(arquivo.fileName());
        return false;
    }
    // Lines are "key=value"; section(…, 1) keeps everything after the first "=", so a password
    // containing "=" stays whole. Unknown keys are ignored.
    const QStringList linhas = QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'));
    for (const QString &linha : linhas) {
        const QString chave = linha.section(QLatin1Char('='), 0, 0);
        const QString valor = linha.section(QLatin1Char('='), 1);
        if (chave == QLatin1String("porta"))
            porta_ = valor.toInt();
        else if (chave == QLatin1String("usuario"))
            usuario_ = valor;
        else if (chave == QLatin1String("senha"))
            senha_ = valor;
    }
    // The folder is kept for later script calls and files. "SELECT 1" on "postgres" proves both
    // the address and the credentials, and connect_timeout=5 bounds the wait.
    pasta_ = pasta;
    if (!valor(QStringLiteral("SELECT 1"), QStringLiteral("postgres")).isValid()) {
        *motivo = QStringLiteral("o servidor PostgreSQL de teste (porta %1) não responde").arg(porta_);
        return false;
    }
    return true;
}

bool ServidorPostgres::usarOCompartilhado(QString *motivo)
{
    const QString pasta = qEnvironmentVariable("TARVELA_TESTE_PG");
    if (pasta.isEmpty()) {
        *motivo = QStringLiteral("Sem servidor PostgreSQL de teste: rode scripts/test.sh, ou inicie um com "
                                 "scripts/pg-teste.sh iniciar PASTA e exporte TARVELA_TESTE_PG=PASTA.");
        return false;
    }
    return lerEndereco(pasta, motivo);
}

bool ServidorPostgres::script(const QString &acao, QString *saida, const QStringList &mais)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Arguments are the action, the folder, then extras; merged channels put stderr into the
    // output shown when starting fails.
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(TARVELA_SCRIPTS "/pg-teste.sh"), acao, pasta_} + mais);
    // A run longer than two minutes, a crash or a nonzero exit code all count as failure.
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (saida)
        *saida = QString::fromLocal8Bit(p.readAll());
    return ok;
}

bool ServidorPostgres::iniciarProprio(QString *motivo, bool tls)
{
    QTemporaryDir base(QDir::tempPath() + QStringLiteral("/tarvela-pg-XXXXXX"));
    // The folder must outlive this object, because the script later reads it and "remover" deletes
    // it.
    base.setAutoRemove(false);
    if (!base.isValid()) {
        *motivo = QStringLiteral("sem pasta temporária");
        return false;
    }
    pasta_ = base.path();
    // Set before starting, so even after a failed start the destructor still calls "remover".
    proprio_ = true;
    QString saida;
    if (!script(QStringLiteral("iniciar"), &saida, tls ? QStringList() : QStringList{QStringLiteral("--sem-tls")})) {
        *motivo = QStringLiteral("o servidor PostgreSQL de teste não subiu: ") + saida;
        return false;
    }
    return lerEndereco(pasta_, motivo);
}

bool ServidorPostgres::usarCertificado(const QString &certificado, const QString &chave)
{
    // Returns false on the shared server without running the script.
    return proprio_ && script(QStringLiteral("certificado"), nullptr, {certificado, chave});
}

QByteArray ServidorPostgres::certificado() const
{
    QFile arquivo(pasta_ + QStringLiteral("/certificado.pem"));
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

bool ServidorPostgres::parar()
{
    // Connections are dropped first; once the server is back, conexao builds new ones, since the
    // map is now empty.
    fecharConexoes();
    return proprio_ && script(QStringLiteral("parar"));
}

bool ServidorPostgres::voltar()
{
    return proprio_ && script(QStringLiteral("voltar"));
}

QString ServidorPostgres::conexao(const QString &banco)
{
    // A cached connection is reopened when closed, but the result of open is not checked, so a
    // failure shows up later as a query error.
    if (conexoes_.contains(banco)) {
        QSqlDatabase db = QSqlDatabase::database(conexoes_.value(banco), false);
        if (db.isOpen())
            return conexoes_.value(banco);
        db.open();
        return conexoes_.value(banco);
    }
    const QString nome = QStringLiteral("teste_admin_%1").arg(++g_contador);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nome);
    db.setHostName(host());
    db.setPort(porta_);
    db.setDatabaseName(banco);
    db.setUserName(usuario_);
    db.setPassword(senha_);
    db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    // Keeps NOTICE messages (such as those from DROP … IF EXISTS) out of the test output. The
    // connection is recorded even when open fails, so the next call tries again.
    if (db.open())
        QSqlQuery(db).exec(QStringLiteral("SET client_min_messages TO warning"));
    conexoes_.insert(banco, nome);
    return nome;
}

bool ServidorPostgres::executar(const QString &sql, const QString &banco, QString *erro)
{
    QSqlQuery q(QSqlDatabase::database(conexao(banco), false));
    if (q.exec(sql))
        return true;
    // A caller that passes erro gets the text and no warning is logged.
    if (erro)
        *erro = q.lastError().text();
    else
        qWarning("SQL de teste falhou: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

QVariant ServidorPostgres::valor(const QString &sql, const QString &banco)
{
    QSqlQuery q(QSqlDatabase::database(conexao(banco), false));
    if (q.exec(sql) && q.next())
        return q.value(0);
    return QVariant();
}

QStringList ServidorPostgres::linhas(const QString &sql, const QString &banco)
{
    QStringList r;
    QSqlQuery q(QSqlDatabase::database(conexao(banco), false));
    if (!q.exec(sql)) {
        qWarning("SQL de teste falhou: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return r;
    }
    while (q.next()) {
        QStringList colunas;
        // NULL columns become empty strings, so a row of 1, NULL, "a" gives "1||a".
        for (int i = 0; i < q.record().count(); ++i)
            colunas << q.value(i).toString();
        r << colunas.join(QLatin1Char('|'));
    }
    return r;
}

QString ServidorPostgres::criarBanco(const QString &dono, const QString &opcoes)
{
    const QString nome = nomeNovo(QStringLiteral("teste_"));
    QString sql = QStringLiteral("CREATE DATABASE %1").arg(nome);
    if (!dono.isEmpty())
        sql += QStringLiteral(" OWNER %1").arg(dono);
    if (!opcoes.isEmpty())
        sql += QLatin1Char(' ') + opcoes;
    if (!executar(sql, QStringLiteral("postgres")))
        return QString();
    // Recorded only on success, so the destructor drops only what exists.
    bancos_ << nome;
    return nome;
}

QString ServidorPostgres::registroDoServidor() const
{
    QFile arquivo(pasta_ + QStringLiteral("/servidor.log"));
    return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
}

QString ServidorPostgres::criarUsuario(const QString &senha, const QString &nomeDado)
{
    const QString nome = nomeDado.isEmpty() ? nomeNovo(QStringLiteral("balcao_")) : nomeDado;
    // A fixed name is dropped first, so a rerun with the same name starts clean.
    if (!nomeDado.isEmpty())
        executar(QStringLiteral("DROP ROLE IF EXISTS %1").arg(nome), QStringLiteral("postgres"));
    QString literal = senha;
    // Quotes are doubled for the SQL literal, so "it's" is sent as 'it''s'.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (!executar(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(nome, literal), QStringLiteral("postgres")))
        return QString();
    usuarios_ << nome;
    return nome;
}

} // namespace Testes
