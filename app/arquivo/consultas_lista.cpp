#include "arquivo/consultas_lista.h"

#include "compartilhado/arquivo_compartilhado.h"
#include "compartilhado/consultas_servidor.h"
#include "compartilhado/fila_de_envio.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <vector>

namespace Consultas {

namespace {

int g_leituras = 0;

// A consultation of this file still waiting to be sent, held while the server's rows go by.
struct Esperando {
    qint64 id = 0;
    QString consultadoEm, nome, documento, protocolo;
    bool restricao = false, producao = false;

    Resumo resumo() const { return {id, consultadoEm, nome, documento, protocolo, restricao, producao}; }
};

std::vector<Esperando> lerEsperando()
{
    std::vector<Esperando> lista;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!q.exec(FilaDeEnvio::sqlResumosEsperando()))
        return lista;
    while (q.next()) {
        lista.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString(), q.value(5).toLongLong() == 1, q.value(6).toLongLong() == 1});
    }
    return lista;
}

// Newest first, as both sources order their rows: the time byte by byte, then the id.
bool vemAntes(const Esperando &a, const Resumo &b)
{
    const int c = QStringView(a.consultadoEm).compare(b.consultadoEm);
    return c > 0 || (c == 0 && a.id > b.id);
}

// The server's rows with this file's waiting ones placed among them.
bool lerDoServidor(qint64 depoisDoId, const std::function<void(const Resumo &)> &porLinha)
{
    // Rows waiting to be sent only change by a new source of the list (see geracaoDaLista).
    const std::vector<Esperando> esperando = depoisDoId > 0 ? std::vector<Esperando>() : lerEsperando();
    size_t proxima = 0;
    const bool ok = ConsultasServidor::lerResumos(ArquivoCompartilhado::servidor(), depoisDoId, [&](const Resumo &r) {
        while (proxima < esperando.size() && vemAntes(esperando[proxima], r))
            porLinha(esperando[proxima++].resumo());
        porLinha(r);
    });
    if (!ok) {
        ArquivoCompartilhado::falhou(QSqlError());
        return false;
    }
    while (proxima < esperando.size())
        porLinha(esperando[proxima++].resumo());
    return true;
}

} // namespace

QString sqlResumos(bool soNovas)
{
    // Every row in the order of idx_consultas_lista, so SQLite reads that index alone, backwards;
    // the new rows alone straight by their ids.
    const QString colunas = QStringLiteral(
        "SELECT id, consultado_em, nome, documento, protocolo, restricao, ambiente = 'producao' FROM consultas ");
    return colunas + (soNovas ? QStringLiteral("WHERE id > ? ORDER BY id DESC")
                              : QStringLiteral("ORDER BY consultado_em DESC, id DESC"));
}

QString sqlAnteriorEsperando()
{
    // Of this computer's consultations only those the server does not have yet.
    return QStringLiteral(
        "SELECT c.id, c.consultado_em, c.protocolo FROM arquivo_envios e JOIN consultas c ON c.id = e.consulta_id "
        "WHERE e.enviada = 0 AND c.documento = ? AND c.ambiente = ? AND c.consultado_em >= ? "
        "ORDER BY c.consultado_em DESC, c.id DESC LIMIT 1");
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
    if (ArquivoCompartilhado::noAr())
        return lerDoServidor(depoisDoId, porLinha);
    QSqlQuery q;
    q.setForwardOnly(true);
    q.prepare(sqlResumos(depoisDoId > 0));
    if (depoisDoId > 0)
        q.addBindValue(depoisDoId);
    if (!q.exec())
        return false;
    return entregarResumos(q, 0, porLinha);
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

quint64 geracaoDaLista()
{
    return ArquivoCompartilhado::geracao();
}

qint64 maiorId()
{
    if (ArquivoCompartilhado::noAr()) {
        qint64 id = 0;
        if (ConsultasServidor::maiorId(ArquivoCompartilhado::servidor(), &id))
            return id + FilaDeEnvio::esperando();
        ArquivoCompartilhado::falhou(QSqlError());
    }
    QSqlQuery q;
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
    // Another counter's consultation counts as much as this one's.
    Anterior doServidor;
    const bool noServidor = ArquivoCompartilhado::noAr()
                         && ConsultasServidor::anteriorDesde(ArquivoCompartilhado::servidor(), documento, ambiente,
                                                             desde, &doServidor);
    if (ArquivoCompartilhado::noAr() && !noServidor)
        ArquivoCompartilhado::falhou(QSqlError());
    QSqlQuery q;
    q.prepare(noServidor ? sqlAnteriorEsperando() : sqlAnterior());
    q.addBindValue(documento);
    q.addBindValue(ambiente);
    q.addBindValue(desde);
    if (q.exec() && q.next()) {
        a.id = q.value(0).toLongLong();
        a.consultadoEm = q.value(1).toString();
        a.protocolo = q.value(2).toString();
    }
    if (doServidor.id != 0 && (a.id == 0 || doServidor.consultadoEm >= a.consultadoEm))
        return doServidor;
    return a;
}

} // namespace Consultas
