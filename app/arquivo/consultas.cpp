#include "arquivo/consultas.h"

#include "compartilhado/arquivo_compartilhado.h"
#include "compartilhado/consultas_servidor.h"
#include "compartilhado/fila_de_envio.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace Consultas {

namespace {

const QString kColunas = QStringLiteral(
    "id, nome, documento, tipo, produto, ambiente, protocolo, restricao, "
    "autorizacao_data, autorizacao_forma, usuario, consultado_em");

} // namespace

QString colunas()
{
    return kColunas;
}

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

namespace {

// NULL would break the NOT NULL columns; an unset text is stored as an empty one.
QString texto(const QString &s)
{
    return s.isNull() ? QStringLiteral("") : s;
}

} // namespace

ConsultaCredito::Config config()
{
    ArquivoCompartilhado::atualizarConfig();
    return configNesteComputador();
}

bool salvarConfig(const ConsultaCredito::Config &config, QString *erro)
{
    if (ArquivoCompartilhado::ligado()) {
        // Every counter consults with the same operator: the change goes to the server or nowhere.
        if (!ArquivoCompartilhado::noAr()) {
            if (erro)
                *erro = QStringLiteral("O arquivo compartilhado está fora do ar. As configurações do SPC valem para "
                                       "todos os balcões e só podem ser trocadas com ele no ar.");
            return false;
        }
        if (!ConsultasServidor::salvarConfig(ArquivoCompartilhado::servidor(), config, erro)) {
            ArquivoCompartilhado::falhou(QSqlError());
            return false;
        }
    }
    return salvarConfigNesteComputador(config, erro);
}

bool lerConfig(QSqlDatabase db, ConsultaCredito::Config *config, bool *existe)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT operador, produto_pf, produto_pj, ambiente FROM credito_config WHERE id = 1")))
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

ConsultaCredito::Config configNesteComputador()
{
    ConsultaCredito::Config c;
    c.operador = QStringLiteral("");
    c.produtoPf = QStringLiteral("");
    c.produtoPj = QStringLiteral("");
    bool existe = false;
    lerConfig(QSqlDatabase::database(), &c, &existe);
    return c;
}

bool salvarConfigNesteComputador(const ConsultaCredito::Config &config, QString *erro)
{
    QSqlQuery q;
    const bool preparada = q.prepare(QStringLiteral(
        "INSERT INTO credito_config (id, operador, produto_pf, produto_pj, ambiente, alterado_em) "
        "VALUES (1, ?, ?, ?, ?, datetime('now','localtime')) "
        "ON CONFLICT(id) DO UPDATE SET operador = excluded.operador, produto_pf = excluded.produto_pf, "
        "produto_pj = excluded.produto_pj, ambiente = excluded.ambiente, alterado_em = excluded.alterado_em"));
    q.addBindValue(texto(config.operador.trimmed()));
    q.addBindValue(texto(config.produtoPf.trimmed()));
    q.addBindValue(texto(config.produtoPj.trimmed()));
    q.addBindValue(texto(config.ambiente));
    // A failed prepare keeps the database's own reason; exec would replace it with a parameter-count one.
    if (!preparada || !q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        return false;
    }
    return true;
}

qint64 gravar(const ConsultaCredito::Consulta &consulta, const QByteArray &resposta, QString *erro)
{
    const bool compartilhado = ArquivoCompartilhado::ligado();
    QSqlDatabase db = QSqlDatabase::database();
    // The consultation and its place on the way to the server are written together.
    if (compartilhado)
        db.transaction();
    QSqlQuery q;
    const bool preparada = q.prepare(QStringLiteral(
        "INSERT INTO consultas (nome, documento, tipo, produto, ambiente, protocolo, restricao, "
        "autorizacao_data, autorizacao_forma, usuario, consultado_em, resposta_gz_b64) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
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
    q.addBindValue(codificarResposta(resposta));
    if (!preparada || !q.exec()) {
        if (erro)
            *erro = q.lastError().text();
        if (compartilhado)
            db.rollback();
        return 0;
    }
    const qint64 id = q.lastInsertId().toLongLong();
    if (!compartilhado)
        return id;
    QString semFila;
    // A paid consultation is kept even then; it is offered for sending at the next connection.
    if (!FilaDeEnvio::incluir(id, ArquivoCompartilhado::nomeDoBalcao(ArquivoCompartilhado::configuracao()), &semFila))
        qWarning().noquote() << "[Arquivo] consulta" << id << "fora da fila de envio:" << semFila;
    if (!db.commit()) {
        if (erro)
            *erro = db.lastError().text();
        db.rollback();
        return 0;
    }
    ArquivoCompartilhado::gravada(id);
    return id;
}

ConsultaCredito::Consulta carregar(qint64 id, QByteArray *resposta)
{
    if (ArquivoCompartilhado::ehDoServidor(id)) {
        ConsultaCredito::Consulta c;
        if (!ArquivoCompartilhado::noAr())
            return c;
        QByteArray lida;
        if (!ConsultasServidor::carregar(ArquivoCompartilhado::servidor(), id, &c, &lida)) {
            ArquivoCompartilhado::falhou(QSqlError());
            return ConsultaCredito::Consulta();
        }
        if (c.id != 0 && resposta)
            *resposta = lida;
        return c;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT %1, resposta_gz_b64 FROM consultas WHERE id = ?").arg(kColunas));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return ConsultaCredito::Consulta();
    if (resposta)
        *resposta = decodificarResposta(q.value(12).toString());
    return consultaDaLinha(q);
}

QList<ConsultaCredito::Consulta> lista(const QString &busca)
{
    const QString termo = busca.trimmed();
    QString digitos;
    for (const QChar ch : termo) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digitos.append(ch);
    }

    QSqlQuery q;
    q.setForwardOnly(true);
    if (termo.isEmpty()) {
        q.prepare(QStringLiteral("SELECT %1 FROM consultas ORDER BY consultado_em DESC, id DESC").arg(kColunas));
    } else {
        q.prepare(QStringLiteral("SELECT %1 FROM consultas WHERE LOWER(nome) LIKE ? OR (? <> '' AND documento LIKE ?) "
                                 "ORDER BY consultado_em DESC, id DESC")
                      .arg(kColunas));
        q.addBindValue(QStringLiteral("%") + termo.toLower() + QStringLiteral("%"));
        q.addBindValue(texto(digitos));
        q.addBindValue(QStringLiteral("%") + digitos + QStringLiteral("%"));
    }
    QList<ConsultaCredito::Consulta> lista;
    if (!q.exec())
        return lista;
    while (q.next())
        lista.append(consultaDaLinha(q));
    return lista;
}

} // namespace Consultas
