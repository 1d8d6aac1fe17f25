#pragma once

#include <QList>
#include <QString>

// The consultations of this computer on their way to the shared archive, in the local file: each gets a
// key of its own when it joins (the server stores it once under that key, however often it is sent) and
// stays waiting until the server has it.
namespace FilaDeEnvio {

// The local table; in the local file's start-up, after its schema.
bool criarTabela(QString *erro = nullptr);

// Puts a recorded consultation on its way, with the counter's name; one already there keeps its key.
bool incluir(qint64 consultaId, const QString &balcao, QString *erro = nullptr);
// Every consultation of this file that never joined (those made before the archive was shared).
int incluirTodas(const QString &balcao, QString *erro = nullptr);

int esperando();
// Consultations of this file that never joined.
int foraDaFila();

// One consultation ready to be sent: the row as the file keeps it, with its key and counter.
struct Envio {
    qint64 consultaId = 0;
    QString chave;
    QString balcao;
    QVariantList colunas;  // in the order of `colunasDaConsulta`
};
QString colunasDaConsulta();
// The oldest waiting ones first, at most `limite`.
QList<Envio> proximas(int limite);
bool marcarEnviadas(const QList<qint64> &ids, QString *erro = nullptr);
// Every consultation of the queue waits again (another server): sent once more under the same keys.
bool esperarTodasDeNovo(QString *erro = nullptr);

// The statement listing the waiting consultations for the history (its summary columns, newest first).
QString sqlResumosEsperando();
// The newest waiting consultation of a document, as LinhasConsulta::sqlAnterior binds and returns it.
QString sqlAnteriorEsperando();

} // namespace FilaDeEnvio
