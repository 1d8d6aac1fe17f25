#include "compartilhado/consultas_servidor.h"

#include "compartilhado/arquivo_compartilhado.h"
#include "arquivo/consultas.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ConsultasServidor {

namespace {

using ArquivoCompartilhado::kBaseDoServidor;

QString texto(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

QString sqlResumos(bool soNovas)
{
    const QString colunas = QStringLiteral(
        "SELECT id, consultado_em, nome, documento, protocolo, restricao, "
        "CASE WHEN ambiente = 'producao' THEN 1 ELSE 0 END FROM consultas ");
    return colunas + (soNovas ? QStringLiteral("WHERE id > ? ORDER BY id DESC")
                              : QStringLiteral("ORDER BY consultado_em DESC, id DESC"));
}

bool lerResumos(QSqlDatabase db, qint64 depoisDoId, const std::function<void(const Consultas::Resumo &)> &porLinha)
{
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
    return Consultas::entregarResumos(q, kBaseDoServidor, porLinha);
}

bool maiorId(QSqlDatabase db, qint64 *id)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM consultas")) || !q.next())
        return false;
    *id = q.value(0).toLongLong();
    return true;
}

bool carregar(QSqlDatabase db, qint64 id, ConsultaCredito::Consulta *consulta, QByteArray *resposta)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1, resposta_gz_b64 FROM consultas WHERE id = ?").arg(Consultas::colunas()));
    q.addBindValue(id - kBaseDoServidor);
    if (!q.exec())
        return false;
    *consulta = ConsultaCredito::Consulta();
    if (!q.next())
        return true;
    *consulta = Consultas::consultaDaLinha(q);
    consulta->id += kBaseDoServidor;
    if (resposta)
        *resposta = Consultas::decodificarResposta(q.value(12).toString());
    return true;
}

bool anteriorDesde(QSqlDatabase db, const QString &documento, const QString &ambiente, const QString &desde,
                   Consultas::Anterior *anterior)
{
    QSqlQuery q(db);
    q.prepare(Consultas::sqlAnterior());
    q.addBindValue(documento);
    q.addBindValue(ambiente);
    q.addBindValue(desde);
    if (!q.exec())
        return false;
    *anterior = Consultas::Anterior();
    if (q.next()) {
        anterior->id = kBaseDoServidor + q.value(0).toLongLong();
        anterior->consultadoEm = q.value(1).toString();
        anterior->protocolo = q.value(2).toString();
    }
    return true;
}

bool salvarConfig(QSqlDatabase db, const ConsultaCredito::Config &config, QString *erro)
{
    QSqlQuery q(db);
    const bool preparada = q.prepare(QStringLiteral(
        "INSERT INTO credito_config (id, operador, produto_pf, produto_pj, ambiente, alterado_em) "
        "VALUES (1, ?, ?, ?, ?, ?) "
        "ON CONFLICT (id) DO UPDATE SET operador = excluded.operador, produto_pf = excluded.produto_pf, "
        "produto_pj = excluded.produto_pj, ambiente = excluded.ambiente, alterado_em = excluded.alterado_em"));
    q.addBindValue(texto(config.operador.trimmed()));
    q.addBindValue(texto(config.produtoPf.trimmed()));
    q.addBindValue(texto(config.produtoPj.trimmed()));
    q.addBindValue(texto(config.ambiente));
    // This computer's local time, as the local file stamps it.
    q.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!preparada || !q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace ConsultasServidor
