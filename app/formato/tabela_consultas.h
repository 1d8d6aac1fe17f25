#pragma once

#include <QList>
#include <QString>

// The archive's two tables, `consultas` and `credito_config`, described once: the local file (SQLite) and the
// shared archive's server (PostgreSQL) take their statements from here, so a column is never written twice.
namespace TabelaConsultas {

enum class Dialeto { Sqlite, Postgres };

// CREATE TABLE IF NOT EXISTS. The server's `consultas` also has each consultation's key (it keeps one
// consultation single however often it is sent) and the counter that recorded it.
QString criarConsultas(Dialeto d);
QString criarConfig(Dialeto d);

struct Indice {
    QString nome;
    QString sql;
};
// The indexes of `consultas`: the document's, the time's, and the history's list (which reads it alone).
QList<Indice> indices(Dialeto d);

// The columns of every read of `consultas`, in their order; the row reader takes them by position.
QString colunasLidas();
// The columns of every write of a consultation with its stored answer, in their order.
QString colunasGravadas();

// The settings row's upsert. Binds operador, produto_pf, produto_pj and ambiente, in this order; the server
// also takes the time of the change (this computer's local time), which the local file takes from SQLite.
QString sqlSalvarConfig(Dialeto d);
QString sqlLerConfig();

} // namespace TabelaConsultas
