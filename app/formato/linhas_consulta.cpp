#include "formato/linhas_consulta.h"

#include "formato/tabela_consultas.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace LinhasConsulta {

namespace {

// NULL would break the NOT NULL columns; an unset text is stored as an empty one.
QString texto(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

ConsultaCredito::Consulta consultaDaLinha(const QSqlQuery &q)
{
    ConsultaCredito::Consulta c;
    c.id = q.value(0).toLongLong();
    c.nome = q.value(1).toString();
    c.documento = q.value(2).toString();
    c.tipo = q.value(3).toString();
    c.produto = q.value(4).toString();
    c.ambiente = q.value(5).toString();
    c.protocolo = q.value(6).toString();
    c.restricao = q.value(7).toLongLong() == 1;
    c.autorizacaoData = q.value(8).toString();
    c.autorizacaoForma = q.value(9).toString();
    c.usuario = q.value(10).toString();
    c.consultadoEm = q.value(11).toString();
    return c;
}

QString sqlResumos(bool soNovas)
{
    // Every row in the order of idx_consultas_lista, so the database reads that index alone, backwards; the
    // new rows alone straight by their ids.
    const QString colunas = QStringLiteral(
        "SELECT id, consultado_em, nome, documento, protocolo, restricao, "
        "CASE WHEN ambiente = 'producao' THEN 1 ELSE 0 END FROM consultas ");
    return colunas + (soNovas ? QStringLiteral("WHERE id > ? ORDER BY id DESC")
                              : QStringLiteral("ORDER BY consultado_em DESC, id DESC"));
}

bool entregarResumos(QSqlQuery &q, qint64 baseDoId, const std::function<void(const Resumo &)> &porLinha)
{
    QVariant valores[4];
    QString reservas[4];
    Resumo r;
    QStringView *textos[] = {&r.consultadoEm, &r.nome, &r.documento, &r.protocolo};
    while (q.next()) {
        r.id = baseDoId + q.value(0).toLongLong();
        // The driver's own strings, seen in place; a NULL or another type is converted.
        for (int i = 0; i < 4; ++i) {
            valores[i] = q.value(i + 1);
            if (valores[i].typeId() == QMetaType::QString) {
                *textos[i] = *static_cast<const QString *>(valores[i].constData());
            } else {
                reservas[i] = valores[i].toString();
                *textos[i] = reservas[i];
            }
        }
        r.restricao = q.value(5).toLongLong() == 1;
        r.producao = q.value(6).toLongLong() == 1;
        porLinha(r);
    }
    return !q.lastError().isValid();
}

QString sqlAnterior()
{
    return QStringLiteral(
        "SELECT id, consultado_em, protocolo FROM consultas "
        "WHERE documento = ? AND ambiente = ? AND consultado_em >= ? "
        "ORDER BY consultado_em DESC, id DESC LIMIT 1");
}

Anterior anteriorDaConsulta(QSqlQuery &q, qint64 baseDoId)
{
    Anterior a;
    if (q.next()) {
        a.id = baseDoId + q.value(0).toLongLong();
        a.consultadoEm = q.value(1).toString();
        a.protocolo = q.value(2).toString();
    }
    return a;
}

bool lerConfig(QSqlDatabase db, ConsultaCredito::Config *config, bool *existe)
{
    QSqlQuery q(db);
    if (!q.exec(TabelaConsultas::sqlLerConfig()))
        return false;
    *existe = q.next();
    if (*existe) {
        config->operador = q.value(0).toString();
        config->produtoPf = q.value(1).toString();
        config->produtoPj = q.value(2).toString();
        config->ambiente = q.value(3).toString() == QLatin1String("treinamento") ? QStringLiteral("treinamento")
                                                                                : QStringLiteral("producao");
    }
    return true;
}

bool salvarConfig(QSqlDatabase db, const ConsultaCredito::Config &config, QString *erro)
{
    const bool local = db.driverName() == QLatin1String("QSQLITE");
    QSqlQuery q(db);
    const bool preparada = q.prepare(TabelaConsultas::sqlSalvarConfig(
        local ? TabelaConsultas::Dialeto::Sqlite : TabelaConsultas::Dialeto::Postgres));
    q.addBindValue(texto(config.operador.trimmed()));
    q.addBindValue(texto(config.produtoPf.trimmed()));
    q.addBindValue(texto(config.produtoPj.trimmed()));
    q.addBindValue(texto(config.ambiente));
    // The server stamps this computer's local time, as the local file does.
    if (!local)
        q.addBindValue(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // A failed prepare keeps the database's own reason; exec would replace it with a parameter-count one.
    if (!preparada || !q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    return true;
}

} // namespace LinhasConsulta
