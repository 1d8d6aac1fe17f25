/*
 * Reads the `consultas` table through the default SQL connection. sqlResumos builds the history
 * list's statement, and lerResumos runs it and hands each row to a callback as a Resumo whose
 * texts view the current row. maiorId gives the highest id for sizing or for asking only for newer
 * rows, and anteriorDesde finds a document's latest consultation in one environment.
 */
#include "consultas_lista.h"

#include <QSqlQuery>
#include <QVariant>

namespace Consultas {

namespace {
// Counts the calls to lerResumos, for leiturasDaLista.
int g_leituras = 0;
}

QString sqlResumos(bool soNovas)
{
    // Every row in the order of idx_consultas_lista, so SQLite reads that index alone, backwards;
    // the new rows alone straight by their ids.
    const QString colunas = QStringLiteral(
        "SELECT id, consultado_em, nome, documento, protocolo, restricao, ambiente = 'producao' FROM consultas ");
    return colunas + (soNovas ? QStringLiteral("WHERE id > ? ORDER BY id DESC")
                              : QStringLiteral("ORDER BY consultado_em DESC, id DESC"));
}

QString sqlAnterior()
{
    return QStringLiteral(
        "SELECT id, consultado_em, protocolo FROM consultas "
        "WHERE documento = ? AND ambiente = ? AND consultado_em >= ? "
        "ORDER BY consultado_em DESC, id DESC LIMIT 1");
}

bool lerResumos(qint64 depoisDoId, const std::function<void(const Resumo &)> &porLinha)
{
    ++g_leituras;
    QSqlQuery q;
    q.setForwardOnly(true);
    // A depoisDoId of 0 or below reads every row; above 0, only ids greater than it.
    q.prepare(sqlResumos(depoisDoId > 0));
    if (depoisDoId > 0)
        q.addBindValue(depoisDoId);
    // On failure the callback is never called.
    if (!q.exec())
        return false;
    QVariant valores[4];
    QString reservas[4];
    Resumo r;
    QStringView *textos[] = {&r.consultadoEm, &r.nome, &r.documento, &r.protocolo};
    while (q.next()) {
        r.id = q.value(0).toLongLong();
        // The driver's own strings, seen in place; a NULL or another type is converted.
        for (int i = 0; i < 4; ++i) {
            // Kept in the array so the view taken from it stays valid until the next row
            // overwrites it.
            valores[i] = q.value(i + 1);
            if (valores[i].typeId() == QMetaType::QString) {
                *textos[i] = *static_cast<const QString *>(valores[i].constData());
            } else {
                reservas[i] = valores[i].toString();
                *textos[i] = reservas[i];
            }
        }
        r.restricao = q.value(5).toLongLong() == 1;
        // A NULL ambiente gives NULL here, which reads as 0, so not production.
        r.producao = q.value(6).toLongLong() == 1;
        porLinha(r);
    }
    return true;
}

qint64 maiorId()
{
    QSqlQuery q;
    // An empty table gives NULL, read as 0, the same as a failed query.
    if (q.exec(QStringLiteral("SELECT MAX(id) FROM consultas")) && q.next())
        return q.value(0).toLongLong();
    return 0;
}

int leiturasDaLista()
{
    return g_leituras;
}

Anterior anteriorDesde(const QString &documento, const QString &ambiente, const QString &desde)
{
    Anterior a;
    QSqlQuery q;
    q.prepare(sqlAnterior());
    q.addBindValue(documento);
    q.addBindValue(ambiente);
    // Compared as text with >=, so `desde` must share consultado_em's format.
    q.addBindValue(desde);
    // With no matching row, `a` is returned as constructed.
    if (q.exec() && q.next()) {
        a.id = q.value(0).toLongLong();
        a.consultadoEm = q.value(1).toString();
        a.protocolo = q.value(2).toString();
    }
    return a;
}

} // namespace Consultas
