/*
 * Reads the shared archive's consultations from the server with the same helpers and columns the
 * local file uses. Ids are shifted by kBaseDoServidor both ways: history ids are lowered to server
 * ids before binding, and server ids are raised before they are returned. Each function runs one
 * query on the given connection and returns false only when that query fails.
 */
#include "compartilhado/consultas_servidor.h"

#include "compartilhado/arquivo_compartilhado.h"
#include "formato/resposta_guardada.h"
#include "formato/tabela_consultas.h"

#include <QSqlQuery>
#include <QVariant>

namespace ConsultasServidor {

using ArquivoCompartilhado::kBaseDoServidor;

QString sqlResumos(bool soNovas)
{
    return LinhasConsulta::sqlResumos(soNovas);
}

bool lerResumos(QSqlDatabase db, qint64 depoisDoId,
                const std::function<void(const LinhasConsulta::Resumo &)> &porLinha)
{
    // A `depoisDoId` of 0 or below means the whole list, so nothing is bound in that case.
    const bool soNovas = depoisDoId > 0;
    QSqlQuery q(db);
    // Row by row as they arrive: taking the whole result first made the first show at 100 000 rows about
    // twice as slow (measured with bench_historico_servidor).
    q.setForwardOnly(true);
    q.prepare(sqlResumos(soNovas));
    if (soNovas)
        q.addBindValue(qMax(qint64(0), depoisDoId - kBaseDoServidor));
    if (!q.exec())
        return false;
    return LinhasConsulta::entregarResumos(q, kBaseDoServidor, porLinha);
}

bool maiorId(QSqlDatabase db, qint64 *id)
{
    QSqlQuery q(db);
    // On an empty table MAX gives NULL, and COALESCE turns that into 0.
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM consultas")) || !q.next())
        return false;
    *id = q.value(0).toLongLong();
    return true;
}

bool carregar(QSqlDatabase db, qint64 id, ConsultaCredito::Consulta *consulta, QByteArray *resposta)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1, resposta_gz_b64 FROM consultas WHERE id = ?")
                  .arg(TabelaConsultas::colunasLidas()));
    // The caller's id is a history id, so the base is taken off before the server sees it.
    q.addBindValue(id - kBaseDoServidor);
    if (!q.exec())
        return false;
    *consulta = ConsultaCredito::Consulta();
    if (!q.next())
        return true;
    *consulta = LinhasConsulta::consultaDaLinha(q);
    consulta->id += kBaseDoServidor;
    if (resposta)
        *resposta = RespostaGuardada::decodificar(q.value(12).toString());
    return true;
}

bool anteriorDesde(QSqlDatabase db, const QString &documento, const QString &ambiente, const QString &desde,
                   LinhasConsulta::Anterior *anterior)
{
    QSqlQuery q(db);
    q.prepare(LinhasConsulta::sqlAnterior());
    // The bind order of documento, ambiente and desde follows the placeholders of sqlAnterior.
    q.addBindValue(documento);
    q.addBindValue(ambiente);
    q.addBindValue(desde);
    if (!q.exec())
        return false;
    *anterior = LinhasConsulta::anteriorDaConsulta(q, kBaseDoServidor);
    return true;
}

} // namespace ConsultasServidor
