/*
 * Keeps the send queue in the arquivo_envios table of the default connection's SQLite file, one
 * row per consultation with its key, its counter and a sent flag. incluir and incluirTodas add
 * rows, proximas joins them with consultas to read the waiting ones, and marcarEnviadas sets the
 * flag. esperarTodasDeNovo clears every flag and keeps the keys. The SQL texts at the end let the
 * history list the consultations still waiting.
 */
#include "compartilhado/fila_de_envio.h"

#include "formato/tabela_consultas.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace FilaDeEnvio {

namespace {

// `erro` is optional, and with null the text is simply dropped.
void preencher(QString *erro, const QSqlQuery &q)
{
    if (erro)
        *erro = q.lastError().text();
}

// A failed query also gives 0, so a failure and an empty count look the same to the caller.
int contar(const QString &sql)
{
    QSqlQuery q;
    if (q.exec(sql) && q.next())
        return q.value(0).toInt();
    return 0;
}

// A random 128-bit key, made by SQLite itself in the statement that files the consultation.
const char *const kChaveNova = "lower(hex(randomblob(16)))";

} // namespace

bool criarTabela(QString *erro)
{
    QSqlQuery q;
    // consulta_id as primary key gives each consultation at most one queue row. chave is UNIQUE,
    // so each key names one row.
    const bool ok = q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS arquivo_envios ("
                                          " consulta_id INTEGER PRIMARY KEY,"
                                          " chave TEXT NOT NULL UNIQUE,"
                                          " balcao TEXT NOT NULL DEFAULT '',"
                                          " enviada INTEGER NOT NULL DEFAULT 0)"))
        // Only the few waiting ones are in this index, so they are found without reading the sent ones.
        && q.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_arquivo_envios_esperando"
                                 " ON arquivo_envios (consulta_id) WHERE enviada = 0"));
    if (!ok)
        preencher(erro, q);
    return ok;
}

bool incluir(qint64 consultaId, const QString &balcao, QString *erro)
{
    QSqlQuery q;
    // INSERT OR IGNORE keeps an existing row and its key, and the call still succeeds.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO arquivo_envios (consulta_id, chave, balcao) VALUES (?, %1, ?)")
                  .arg(QLatin1String(kChaveNova)));
    q.addBindValue(consultaId);
    q.addBindValue(balcao);
    if (!q.exec()) {
        preencher(erro, q);
        return false;
    }
    return true;
}

int incluirTodas(const QString &balcao, QString *erro)
{
    QSqlQuery q;
    // NOT IN skips consultations already queued, so running this twice adds nothing the second
    // time.
    q.prepare(QStringLiteral("INSERT OR IGNORE INTO arquivo_envios (consulta_id, chave, balcao) "
                             "SELECT id, %1, ? FROM consultas "
                             "WHERE id NOT IN (SELECT consulta_id FROM arquivo_envios) ORDER BY id")
                  .arg(QLatin1String(kChaveNova)));
    q.addBindValue(balcao);
    if (!q.exec()) {
        preencher(erro, q);
        return -1;
    }
    // The number of rows added, for example 0 when every consultation was already queued, or -1 on
    // failure.
    return q.numRowsAffected();
}

int esperando()
{
    // The join leaves out queue rows whose consultation is no longer in consultas.
    return contar(QStringLiteral("SELECT count(*) FROM arquivo_envios e JOIN consultas c ON c.id = e.consulta_id "
                                 "WHERE e.enviada = 0"));
}

int foraDaFila()
{
    return contar(QStringLiteral(
        "SELECT count(*) FROM consultas WHERE id NOT IN (SELECT consulta_id FROM arquivo_envios)"));
}

QString colunasDaConsulta()
{
    return TabelaConsultas::colunasGravadas();
}

QList<Envio> proximas(int limite)
{
    // Each name gets the c. prefix because both tables are joined. The split expects the names
    // separated by a comma and a space.
    QStringList colunas = colunasDaConsulta().split(QStringLiteral(", "));
    for (QString &c : colunas)
        c.prepend(QStringLiteral("c."));
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT e.consulta_id, e.chave, e.balcao, %1 FROM arquivo_envios e "
                             "JOIN consultas c ON c.id = e.consulta_id WHERE e.enviada = 0 "
                             "ORDER BY e.consulta_id LIMIT ?")
                  .arg(colunas.join(QStringLiteral(", "))));
    q.addBindValue(limite);
    QList<Envio> envios;
    // A failed query gives an empty list, which enviar reads as a queue with nothing left.
    if (!q.exec())
        return envios;
    while (q.next()) {
        Envio e;
        e.consultaId = q.value(0).toLongLong();
        e.chave = q.value(1).toString();
        e.balcao = q.value(2).toString();
        for (int i = 0; i < colunas.size(); ++i)
            e.colunas << q.value(3 + i);
        envios << e;
    }
    return envios;
}

bool marcarEnviadas(const QList<qint64> &ids, QString *erro)
{
    QSqlDatabase db = QSqlDatabase::database();
    // One transaction for the whole batch, so a failed id rolls back the marks already made in it.
    db.transaction();
    QSqlQuery q;
    q.prepare(QStringLiteral("UPDATE arquivo_envios SET enviada = 1 WHERE consulta_id = ?"));
    for (qint64 id : ids) {
        q.addBindValue(id);
        if (!q.exec()) {
            preencher(erro, q);
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

bool esperarTodasDeNovo(QString *erro)
{
    QSqlQuery q;
    // Only sent rows are touched, and the keys stay, so a server that already has a row skips it
    // by its key.
    if (q.exec(QStringLiteral("UPDATE arquivo_envios SET enviada = 0 WHERE enviada <> 0")))
        return true;
    preencher(erro, q);
    return false;
}

QString sqlResumosEsperando()
{
    // The CASE turns the environment into a flag: 1 for producao, 0 for anything else.
    return QStringLiteral(
        "SELECT c.id, c.consultado_em, c.nome, c.documento, c.protocolo, c.restricao, "
        "CASE WHEN c.ambiente = 'producao' THEN 1 ELSE 0 END "
        "FROM arquivo_envios e JOIN consultas c ON c.id = e.consulta_id WHERE e.enviada = 0 "
        "ORDER BY c.consultado_em DESC, c.id DESC");
}

QString sqlAnteriorEsperando()
{
    // Of this computer's consultations only those the server does not have yet.
    return QStringLiteral(
        "SELECT c.id, c.consultado_em, c.protocolo FROM arquivo_envios e JOIN consultas c ON c.id = e.consulta_id "
        "WHERE e.enviada = 0 AND c.documento = ? AND c.ambiente = ? AND c.consultado_em >= ? "
        "ORDER BY c.consultado_em DESC, c.id DESC LIMIT 1");
}

} // namespace FilaDeEnvio
