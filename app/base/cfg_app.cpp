/*
 * Reads and writes text settings by key in the cfg_app table on the default database connection,
 * so that connection must be open and the table created first; tema and salvarTema are the same
 * two calls fixed to the key "tema".
 */
#include "base/cfg_app.h"

#include <QSqlQuery>
#include <QVariant>

namespace CfgApp {

// A failed query and a missing key both give `padrao`, so callers cannot tell them apart.
QString valor(const QString &chave, const QString &padrao)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT valor FROM cfg_app WHERE chave = ? LIMIT 1"));
    q.addBindValue(chave);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return padrao;
}

void salvar(const QString &chave, const QString &valor)
{
    QSqlQuery q;
    // An existing key has its value replaced in place, so each key keeps one row.
    q.prepare(QStringLiteral("INSERT INTO cfg_app (chave, valor) VALUES (?, ?) "
                             "ON CONFLICT(chave) DO UPDATE SET valor = excluded.valor"));
    q.addBindValue(chave);
    // An empty value is stored as an empty text, never as NULL.
    q.addBindValue(valor.isNull() ? QStringLiteral("") : valor);
    q.exec();
}

QString tema()
{
    return valor(QStringLiteral("tema"), QString());
}

void salvarTema(const QString &tema)
{
    salvar(QStringLiteral("tema"), tema);
}

} // namespace CfgApp
