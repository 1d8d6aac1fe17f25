#include "arquivo/db_local.h"

#include "compartilhado/fila_de_envio.h"
#include "base/pasta_privada.h"
#include "base/troca_arquivo.h"
#include "formato/tabela_consultas.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVariant>

namespace DbLocal {

namespace {

const char *const kConfiguracoes =
    "CREATE TABLE IF NOT EXISTS cfg_app ("
    " chave TEXT PRIMARY KEY,"
    " valor TEXT)";

const TabelaConsultas::Dialeto kDialeto = TabelaConsultas::Dialeto::Sqlite;

void preencher(QString *erro, const QString &texto)
{
    if (erro)
        *erro = texto;
}

} // namespace

bool pastaGravavel(const QString &pasta)
{
    if (!QFileInfo(pasta).isDir())
        return false;
    // A real file, not the permission bits: these say nothing about ACLs, read-only media or root.
    QTemporaryFile sonda(pasta + QStringLiteral("/.tarvela-sonda-XXXXXX"));
    return sonda.open();
}

bool dadosJuntoDoPrograma(const QString &pastaDoPrograma)
{
    if (QFileInfo::exists(pastaDoPrograma + QLatin1Char('/') + QLatin1String(marcaDadosNoUsuario)))
        return false;
    return pastaGravavel(pastaDoPrograma);
}

QString pastaDoUsuario()
{
    // What AppLocalDataLocation gives once start-up has named the program ("Brivel", "Tarvela"),
    // spelled out so that a call made before that lands in the same place.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return base.isEmpty() ? QString() : base + QStringLiteral("/Brivel/Tarvela");
}

QString pastaDeDados()
{
    const QString programa = QCoreApplication::applicationDirPath();
    const QString usuario = pastaDoUsuario();
    // Without a home there is no other place; the database then says what failed.
    if (usuario.isEmpty() || dadosJuntoDoPrograma(programa))
        return programa;
    return usuario;
}

QString pastaDeBackups()
{
    return pastaDeDados() + QStringLiteral("/db-backup");
}

QString caminhoDb()
{
    const QString dados = pastaDeDados();
    if (!pastaDadosComOPrograma(dados))
        PastaPrivada::criar(dados);
    const QString pasta = dados + QStringLiteral("/db");
    PastaPrivada::criar(pasta);
    return pasta + QStringLiteral("/tarvela.db");
}

bool pastaDadosComOPrograma(const QString &dados)
{
    return QFileInfo(dados) == QFileInfo(QCoreApplication::applicationDirPath());
}

void fecharDados()
{
    const QString dados = pastaDeDados();
    if (!pastaDadosComOPrograma(dados)) {
        PastaPrivada::fecharTudo(dados);
        return;
    }
    // Beside the program the folder is the program's too: only what the program keeps there, every name of
    // which starts with "db" (the database, its backups, and whatever else is set down beside them).
    const QFileInfoList entradas = QDir(dados).entryInfoList({QStringLiteral("db*"), QStringLiteral(".db*")},
                                                             QDir::AllEntries | QDir::Hidden | QDir::System
                                                                 | QDir::NoDotAndDotDot);
    for (const QFileInfo &entrada : entradas)
        PastaPrivada::fecharTudo(entrada.absoluteFilePath());
}

bool inicializar(QString *erro)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                QString::fromLatin1(QSqlDatabase::defaultConnection));
    const QString caminho = caminhoDb();
    // What an older version or another umask left readable is closed first; a new file is made owner-only
    // before SQLite fills it, and its journal and shared-memory files take the file's own mode.
    fecharDados();
    PastaPrivada::criarArquivo(caminho);
    db.setDatabaseName(caminho);
    if (!db.open()) {
        preencher(erro, db.lastError().text());
        return false;
    }
    {
        QSqlQuery wal(db);
        wal.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    }
    const QList<TabelaConsultas::Indice> indices = TabelaConsultas::indices(kDialeto);
    const QStringList esquema = {QString::fromLatin1(kConfiguracoes), TabelaConsultas::criarConfig(kDialeto),
                                 TabelaConsultas::criarConsultas(kDialeto), indices.at(0).sql, indices.at(1).sql};
    for (const QString &sql : esquema) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            preencher(erro, q.lastError().text());
            return false;
        }
    }
    {
        // The history's list reads this index alone, never the rows with their stored answers. Older files
        // get it at their next start; without it the list still works, only slower.
        QSqlQuery q(db);
        if (!q.exec(indices.at(2).sql))
            qWarning().noquote() << "[Banco] índice da lista:" << q.lastError().text();
    }
    // Only the shared archive needs it; without it the consultations stay here and nothing else changes.
    QString semFila;
    if (!FilaDeEnvio::criarTabela(&semFila))
        qWarning().noquote() << "[Banco] fila de envio:" << semFila;
    {
        // A file that opens but takes no write (read-only file or medium) would lose the next paid
        // consultation: refused now, before anything is charged. The probe is rolled back unwritten.
        QSqlQuery escrita(db);
        const bool gravavel = escrita.exec(QStringLiteral("BEGIN IMMEDIATE"))
                              && escrita.exec(QStringLiteral("PRAGMA user_version = %1").arg(versaoBanco()));
        const QString motivo = escrita.lastError().text();
        escrita.exec(QStringLiteral("ROLLBACK"));
        if (!gravavel) {
            preencher(erro, QStringLiteral("O arquivo %1 não aceita gravação: confira se ele não está marcado "
                                           "como somente leitura.\n(%2)")
                                .arg(QDir::toNativeSeparators(db.databaseName()), motivo));
            return false;
        }
    }
    if (versaoBanco() <= 0) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA user_version = %1").arg(1));
    }
    return true;
}

int versaoBanco()
{
    QSqlQuery q;
    if (q.exec(QStringLiteral("PRAGMA user_version")) && q.next())
        return q.value(0).toInt();
    return 0;
}

bool backupDoDia(QString *erro)
{
    QSqlDatabase db = QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection), true);
    if (!db.isOpen()) {
        preencher(erro, QStringLiteral("O banco de dados não está aberto."));
        return false;
    }
    const QString pasta = pastaDeBackups();
    PastaPrivada::criar(pasta);
    QDir dir(pasta);

    const QDateTime agora = QDateTime::currentDateTime();
    const QString prefixo = QStringLiteral("db-") + agora.toString(QStringLiteral("dd")) + QStringLiteral("-");
    const QString nomeFinal = prefixo + agora.toString(QStringLiteral("HH'h'mm")) + QStringLiteral(".db");

    // Written under a temporary name, put on the disk, then moved over a backup of the same minute in
    // one step: a kill or power cut at any moment leaves the day a whole backup. Temporaries left by
    // such a cut go first, with the journal SQLite keeps beside one while writing it.
    for (const QString &sobra : dir.entryList({QStringLiteral(".novo-*")}, QDir::Files | QDir::Hidden))
        dir.remove(sobra);
    const QString temporario = dir.filePath(QStringLiteral(".novo-") + nomeFinal + QStringLiteral(".tmp"));
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("VACUUM INTO ?"));
        q.addBindValue(temporario);
        if (!q.exec()) {
            preencher(erro, QStringLiteral("Não foi possível fazer o backup: ") + q.lastError().text());
            QFile::remove(temporario);
            return false;
        }
    }
    // Owner-only before it takes its final name.
    PastaPrivada::fecharArquivo(temporario);
    if (!TrocaArquivo::descarregar(temporario) || !TrocaArquivo::substituir(temporario, dir.filePath(nomeFinal))) {
        preencher(erro, QStringLiteral("Não foi possível fazer o backup: o arquivo %1 não pôde ser gravado.")
                            .arg(dir.filePath(nomeFinal)));
        QFile::remove(temporario);
        return false;
    }
    // The day's other backups go only once the new one is in place.
    const QStringList antigos = dir.entryList({prefixo + QStringLiteral("*.db")}, QDir::Files, QDir::Unsorted);
    for (const QString &antigo : antigos) {
        if (antigo != nomeFinal)
            dir.remove(antigo);
    }
    fecharDados();
    return true;
}

} // namespace DbLocal
