// The door's light reads: what the history lists and what the consult screen checks before a new, paid
// query. Neither reads the stored answers.
#include "arquivo/consultas.h"

#include "arquivo/consultas_local.h"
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
    return LinhasConsulta::sqlResumos(soNovas);
}

QString sqlAnterior()
{
    return LinhasConsulta::sqlAnterior();
}

bool lerResumos(qint64 depoisDoId, const std::function<void(const Resumo &)> &porLinha)
{
    ++g_leituras;
    if (ArquivoCompartilhado::noAr())
        return lerDoServidor(depoisDoId, porLinha);
    return ConsultasLocal::lerResumos(depoisDoId, porLinha);
}

qint64 maiorId()
{
    if (ArquivoCompartilhado::noAr()) {
        qint64 id = 0;
        if (ConsultasServidor::maiorId(ArquivoCompartilhado::servidor(), &id))
            return id + FilaDeEnvio::esperando();
        ArquivoCompartilhado::falhou(QSqlError());
    }
    return ConsultasLocal::maiorId();
}

int leiturasDaLista()
{
    return g_leituras;
}

Anterior anteriorDesde(const QString &documento, const QString &ambiente, const QString &desde)
{
    // Another counter's consultation counts as much as this one's.
    Anterior doServidor;
    const bool noServidor = ArquivoCompartilhado::noAr()
                         && ConsultasServidor::anteriorDesde(ArquivoCompartilhado::servidor(), documento, ambiente,
                                                             desde, &doServidor);
    if (ArquivoCompartilhado::noAr() && !noServidor)
        ArquivoCompartilhado::falhou(QSqlError());
    const Anterior a = ConsultasLocal::anteriorDesde(documento, ambiente, desde, noServidor);
    if (doServidor.id != 0 && (a.id == 0 || doServidor.consultadoEm >= a.consultadoEm))
        return doServidor;
    return a;
}

} // namespace Consultas
