/*
 * Moves the local queue to the server batch by batch. enviar takes the oldest waiting rows from
 * FilaDeEnvio, and enviarLote inserts them in one server transaction where a repeated key is
 * skipped. The rows are marked sent locally only after that commit. The batch size and the test
 * hook are file-level globals, set by definirLote and aoPassar.
 */
#include "compartilhado/envio_arquivo.h"

#include "compartilhado/fila_de_envio.h"
#include "compartilhado/servidor_esquema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace EnvioArquivo {

namespace {

int g_lote = 200;
std::function<void(Ponto, int)> g_aoPassar;

void passar(Ponto ponto, int lote)
{
    if (g_aoPassar)
        g_aoPassar(ponto, lote);
}

QString sqlInserir()
{
    const QString colunas = FilaDeEnvio::colunasDaConsulta();
    QStringList marcas;
    // One mark per column, plus two for chave and balcao. For example, "a, b, c" has two commas,
    // which gives 3 columns and 5 marks.
    for (int i = 0, n = int(colunas.count(QLatin1Char(','))) + 1 + 2; i < n; ++i)
        marcas << QStringLiteral("?");
    return QStringLiteral("INSERT INTO consultas (chave, balcao, %1) VALUES (%2) ON CONFLICT (chave) DO NOTHING")
        .arg(colunas, marcas.join(QStringLiteral(", ")));
}

// Sends one batch in one transaction on the server.
bool enviarLote(QSqlDatabase servidor, const QList<FilaDeEnvio::Envio> &lote, int numero, QString *erro)
{
    if (!servidor.transaction()) {
        *erro = servidor.lastError().text();
        return false;
    }
    QSqlQuery q(servidor);
    bool ok = q.exec(ServidorEsquema::sqlTravarGravacoes()) && q.prepare(sqlInserir());
    for (int i = 0; ok && i < lote.size(); ++i) {
        const FilaDeEnvio::Envio &e = lote.at(i);
        // Binds chave, then balcao, then the columns, in the same order as the INSERT's column
        // list.
        q.addBindValue(e.chave);
        q.addBindValue(e.balcao);
        for (const QVariant &v : e.colunas)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        *erro = q.lastError().text();
        // The query is released before rollback or commit, so no statement is still active when
        // the transaction ends.
        q = QSqlQuery();
        servidor.rollback();
        return false;
    }
    q = QSqlQuery();
    passar(Ponto::AntesDeConfirmar, numero);
    if (!servidor.commit()) {
        *erro = servidor.lastError().text();
        servidor.rollback();
        return false;
    }
    passar(Ponto::DepoisDeConfirmar, numero);
    return true;
}

} // namespace

Resultado enviar(QSqlDatabase servidor, int maximo)
{
    Resultado r;
    for (int numero = 1; maximo < 0 || r.enviadas < maximo; ++numero) {
        // With maximo 450 and a batch of 200 the batches are 200, 200 and 50. A negative maximo
        // always asks for a full batch until the queue is empty.
        const int quantas = maximo < 0 ? g_lote : qMin(g_lote, maximo - r.enviadas);
        const QList<FilaDeEnvio::Envio> lote = FilaDeEnvio::proximas(quantas);
        if (lote.isEmpty())
            break;
        // A server failure stops at this batch: the earlier batches stay counted and marked.
        if (!enviarLote(servidor, lote, numero, &r.erro)) {
            r.ok = false;
            r.doServidor = true;
            break;
        }
        QList<qint64> ids;
        for (const FilaDeEnvio::Envio &e : lote)
            ids << e.consultaId;
        // Should this fail, the batch is sent again later and the server keeps the copy it has.
        if (!FilaDeEnvio::marcarEnviadas(ids, &r.erro)) {
            r.ok = false;
            break;
        }
        // Counts only batches that were both committed on the server and marked here.
        r.enviadas += int(lote.size());
    }
    return r;
}

void definirLote(int consultas)
{
    g_lote = qMax(1, consultas);
}

void aoPassar(const std::function<void(Ponto, int)> &f)
{
    g_aoPassar = f;
}

} // namespace EnvioArquivo
