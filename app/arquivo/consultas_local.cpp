/*
 * Reads and writes this computer's file of consultations and its bureau settings through the
 * default database connection. `gravar` stores a row with its encoded answer and returns the
 * file's id; `carregar`, `lista`, `lerResumos`, `maiorId` and `anteriorDesde` read it back,
 * leaving the row format to LinhasConsulta and TabelaConsultas. Every call reports failure as 0,
 * false or an empty result.
 */
#include "arquivo/consultas_local.h"

#include "compartilhado/fila_de_envio.h"
#include "formato/resposta_guardada.h"
#include "formato/tabela_consultas.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ConsultasLocal {

namespace {

// NULL would break the NOT NULL columns; an unset text is stored as an empty one.
QString texto(const QString &s)
{
    // Only a null string is replaced; an empty one passes unchanged.
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

qint64 gravar(const ConsultaCredito::Consulta &consulta, const QByteArray &resposta, QString *erro)
{
    QSqlQuery q;
    // The twelve values below must be bound in the order `colunasGravadas` lists the columns.
    const bool preparada = q.prepare(QStringLiteral("INSERT INTO consultas (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                         .arg(TabelaConsultas::colunasGravadas()));
    q.addBindValue(texto(consulta.nome.trimmed()));
    q.addBindValue(texto(consulta.documento));
    q.addBindValue(texto(consulta.tipo));
    q.addBindValue(texto(consulta.produto));
    q.addBindValue(texto(consulta.ambiente));
    q.addBindValue(texto(consulta.protocolo));
    q.addBindValue(consulta.restricao ? 1 : 0);
    q.addBindValue(texto(consulta.autorizacaoData));
    q.addBindValue(texto(consulta.autorizacaoForma));
    q.addBindValue(texto(consulta.usuario));
    q.addBindValue(texto(consulta.consultadoEm));
    q.addBindValue(RespostaGuardada::codificar(resposta));
    // A failed prepare also ends here, with its error taken from `lastError`; a returned 0 lets
    // the caller roll back its transaction.
    if (!preparada || !q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        return 0;
    }
    return q.lastInsertId().toLongLong();
}

bool carregar(qint64 id, ConsultaCredito::Consulta *consulta, QByteArray *resposta)
{
    QSqlQuery q;
    // The stored answer is the column appended after `colunasLidas`, read by index 12 and decoded.
    q.prepare(QStringLiteral("SELECT %1, resposta_gz_b64 FROM consultas WHERE id = ?").arg(TabelaConsultas::colunasLidas()));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return false;
    if (resposta)
        *resposta = RespostaGuardada::decodificar(q.value(12).toString());
    *consulta = LinhasConsulta::consultaDaLinha(q);
    return true;
}

QList<ConsultaCredito::Consulta> lista(const QString &busca)
{
    const QString termo = busca.trimmed();
    QString digitos;
    // Only digits are kept for the document match, so "123.456.789-00" searches for "12345678900".
    for (const QChar ch : termo) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digitos.append(ch);
    }

    const QString colunas = TabelaConsultas::colunasLidas();
    QSqlQuery q;
    q.setForwardOnly(true);
    if (termo.isEmpty()) {
        // An empty or blank search lists every row, newest first.
        q.prepare(QStringLiteral("SELECT %1 FROM consultas ORDER BY consultado_em DESC, id DESC").arg(colunas));
    } else {
        // The `? <> ''` guard keeps a search without digits, such as "Ana", from turning into the
        // pattern "%%" that would match every document.
        q.prepare(QStringLiteral("SELECT %1 FROM consultas WHERE LOWER(nome) LIKE ? OR (? <> '' AND documento LIKE ?) "
                                 "ORDER BY consultado_em DESC, id DESC")
                      .arg(colunas));
        q.addBindValue(QStringLiteral("%") + termo.toLower() + QStringLiteral("%"));
        q.addBindValue(texto(digitos));
        q.addBindValue(QStringLiteral("%") + digitos + QStringLiteral("%"));
    }
    QList<ConsultaCredito::Consulta> lista;
    if (!q.exec())
        return lista;
    while (q.next())
        lista.append(LinhasConsulta::consultaDaLinha(q));
    return lista;
}

bool lerResumos(qint64 depoisDoId, const std::function<void(const LinhasConsulta::Resumo &)> &porLinha)
{
    QSqlQuery q;
    q.setForwardOnly(true);
    // The query for newer rows alone takes the id as its only bound value.
    q.prepare(LinhasConsulta::sqlResumos(depoisDoId > 0));
    if (depoisDoId > 0)
        q.addBindValue(depoisDoId);
    if (!q.exec())
        return false;
    // Base 0: this file's ids are handed on unchanged.
    return LinhasConsulta::entregarResumos(q, 0, porLinha);
}

qint64 maiorId()
{
    QSqlQuery q;
    // MAX over an empty table gives NULL, which converts to 0; a failed query also returns 0.
    if (q.exec(QStringLiteral("SELECT MAX(id) FROM consultas")) && q.next())
        return q.value(0).toLongLong();
    return 0;
}

LinhasConsulta::Anterior anteriorDesde(const QString &documento, const QString &ambiente, const QString &desde,
                                       bool soEsperando)
{
    QSqlQuery q;
    // With `soEsperando`, only rows still waiting to be sent are searched, so consultations the
    // server already answered for are not counted twice.
    q.prepare(soEsperando ? FilaDeEnvio::sqlAnteriorEsperando() : LinhasConsulta::sqlAnterior());
    q.addBindValue(documento);
    q.addBindValue(ambiente);
    q.addBindValue(desde);
    if (!q.exec())
        return LinhasConsulta::Anterior();
    // A failed query gives an `Anterior` with id 0, meaning none.
    return LinhasConsulta::anteriorDaConsulta(q, 0);
}

bool lerConfig(ConsultaCredito::Config *config, bool *existe)
{
    return LinhasConsulta::lerConfig(QSqlDatabase::database(), config, existe);
}

bool salvarConfig(const ConsultaCredito::Config &config, QString *erro)
{
    return LinhasConsulta::salvarConfig(QSqlDatabase::database(), config, erro);
}

} // namespace ConsultasLocal
