/*
 * Builds the shared archive's tables on a PostgreSQL server and checks the user's rights on them,
 * turning each failure into a Diagnostico. objetos lists the objects in creation order: the
 * identity table, the config and consultations tables, then every index that TabelaConsultas gives
 * for the Postgres dialect. preparar walks that list inside one transaction held under an advisory
 * lock, and runs statements only for objects that to_regclass does not find. lerIdentidade reads
 * the single row that the identity statements insert. sqlTravarGravacoes gives writers the
 * statement that takes the second lock.
 */
#include "compartilhado/servidor_esquema.h"

#include "formato/tabela_consultas.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ServidorEsquema {

namespace {

// Arbitrary numbers, the same on every counter.
const qint64 kTravaDoEsquema = 7301150001;
const qint64 kTravaDasGravacoes = 7301150002;

// SQLSTATE of "insufficient_privilege".
const QString kSemPrivilegio = QStringLiteral("42501");

const TabelaConsultas::Dialeto kDialeto = TabelaConsultas::Dialeto::Postgres;

// Maps SQLSTATE 42501 to SemPermissao and every other code to Outra, keeping the server's own text
// as the detail. It always returns false, so callers can end with return falhar(...).
bool falhar(ServidorFalhas::Diagnostico *d, const ArquivoConfiguracao::Configuracao &c, const QSqlError &erro)
{
    const ServidorFalhas::Falha falha = erro.nativeErrorCode() == kSemPrivilegio ? ServidorFalhas::Falha::SemPermissao
                                                                                  : ServidorFalhas::Falha::Outra;
    if (d)
        *d = ServidorFalhas::diagnostico(falha, c, erro.databaseText());
    return false;
}

} // namespace

QList<Objeto> objetos()
{
    // The identity table needs two statements. The CHECK allows only the row with id 1, and ON
    // CONFLICT DO NOTHING keeps a later run from replacing the identity already drawn.
    QList<Objeto> lista = {
        {QStringLiteral("identidade_do_arquivo"),
         {QStringLiteral("CREATE TABLE IF NOT EXISTS identidade_do_arquivo ("
                         " id INTEGER PRIMARY KEY CHECK (id = 1),"
                         " identidade TEXT NOT NULL)"),
          QStringLiteral("INSERT INTO identidade_do_arquivo (id, identidade) VALUES (1, gen_random_uuid()::text)"
                         " ON CONFLICT (id) DO NOTHING")}},
        {QStringLiteral("credito_config"), {TabelaConsultas::criarConfig(kDialeto)}},
        {QStringLiteral("consultas"), {TabelaConsultas::criarConsultas(kDialeto)}},
    };
    // Indexes come after the tables they sit on, because preparar creates the objects in list
    // order.
    for (const TabelaConsultas::Indice &i : TabelaConsultas::indices(kDialeto))
        lista << Objeto{i.nome, {i.sql}};
    return lista;
}

bool lerIdentidade(QSqlDatabase db, QString *identidade)
{
    QSqlQuery q(db);
    // Returns false both when the query fails and when the row is absent, leaving *identidade
    // untouched in either case.
    if (!q.exec(QStringLiteral("SELECT identidade FROM identidade_do_arquivo WHERE id = 1")) || !q.next())
        return false;
    *identidade = q.value(0).toString();
    return true;
}

QString sqlTravarGravacoes()
{
    // The lock is scoped to the transaction, so PostgreSQL releases it at commit or rollback. The
    // caller must run this inside the transaction that writes.
    return QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kTravaDasGravacoes);
}

bool preparar(QSqlDatabase db, const ArquivoConfiguracao::Configuracao &c, bool soExperimentar,
              ServidorFalhas::Diagnostico *d)
{
    if (!db.transaction())
        return falhar(d, c, db.lastError());
    QSqlQuery q(db);
    // Two counters starting at once would both try to create the tables; the second waits here and then
    // finds them made.
    bool ok = q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kTravaDoEsquema));
    // Only what is missing: even IF NOT EXISTS asks for the right to create, which a user given only the
    // tables' rights has not.
    const QList<Objeto> lista = objetos();
    for (int i = 0; ok && i < lista.size(); ++i) {
        // to_regclass yields NULL for a name it does not find, table or index alike, without
        // raising an error, so one test serves every entry.
        q.prepare(QStringLiteral("SELECT to_regclass(?) IS NULL"));
        q.addBindValue(lista.at(i).nome);
        ok = q.exec() && q.next();
        if (ok && q.value(0).toBool()) {
            for (int k = 0; ok && k < lista.at(i).sql.size(); ++k)
                ok = q.exec(lista.at(i).sql.at(k));
        }
    }
    if (ok) {
        ok = q.exec(QStringLiteral(
                 "SELECT has_table_privilege('consultas', 'SELECT') AND has_table_privilege('consultas', 'INSERT')"
                 " AND has_table_privilege('credito_config', 'SELECT')"
                 " AND has_table_privilege('credito_config', 'INSERT')"
                 " AND has_table_privilege('credito_config', 'UPDATE')"
                 " AND has_table_privilege('identidade_do_arquivo', 'SELECT')"))
            && q.next();
        // A false answer here is not an SQL error, so it is reported as SemPermissao with no
        // detail. The rollback comes first, so the lock and anything made above are dropped.
        if (ok && !q.value(0).toBool()) {
            db.rollback();
            if (d)
                *d = ServidorFalhas::diagnostico(ServidorFalhas::Falha::SemPermissao, c);
            return false;
        }
    }
    if (!ok) {
        // The error is read before the rollback, so the diagnosis describes the statement that
        // failed.
        const QSqlError erro = q.lastError();
        db.rollback();
        return falhar(d, c, erro);
    }
    // With soExperimentar, the rollback also undoes any tables created above, so a test leaves the
    // server as it was. A failing commit or rollback is still reported.
    if (soExperimentar ? !db.rollback() : !db.commit())
        return falhar(d, c, db.lastError());
    if (d)
        *d = ServidorFalhas::Diagnostico();
    return true;
}

} // namespace ServidorEsquema
