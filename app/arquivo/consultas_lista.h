#pragma once

#include <QString>
#include <QStringView>

#include <functional>

class QSqlQuery;

// The archive's light reads: what the history lists and what the consult screen checks
// before a new, paid query. Neither reads the stored answers.
namespace Consultas {

// One consultation as the history lists it. The texts are views into the row being read: valid only
// during the call that receives them.
struct Resumo {
    qint64 id = 0;
    QStringView consultadoEm;
    QStringView nome;
    QStringView documento;
    QStringView protocolo;
    bool restricao = false;
    bool producao = false;  // ambiente exactly "producao"
};

// Hands the consultations to `porLinha` one by one, newest first (consulted time, then id, both descending);
// with `depoisDoId` above 0, only those recorded after it, the last recorded first. False when the query failed.
// With the shared archive in use: the server's consultations and this computer's still waiting to be sent.
bool lerResumos(qint64 depoisDoId, const std::function<void(const Resumo &)> &porLinha);

// An upper bound of the number of rows, found at once: the highest id (0 when empty); with the shared
// archive in use, the server's highest id plus the waiting ones.
qint64 maiorId();

// Changes whenever a list read before may hold rows that changed (not only miss new ones at the end):
// that list must be read whole again instead of asking for the rows after its highest id.
quint64 geracaoDaLista();

// How many times this process has read the history's list (for the start-up check).
int leiturasDaLista();

// The latest consultation of a document in one environment.
struct Anterior {
    qint64 id = 0;  // 0 when there is none
    QString consultadoEm;
    QString protocolo;
};

// The newest consultation of `documento` made in `ambiente` at or after `desde` ("yyyy-MM-dd").
Anterior anteriorDesde(const QString &documento, const QString &ambiente, const QString &desde);

// Hands the rows of an executed summary query (the columns of sqlResumos) to `porLinha`, each id plus
// `baseDoId`. False when the rows ended with an error (a connection lost in the middle).
bool entregarResumos(QSqlQuery &q, qint64 baseDoId, const std::function<void(const Resumo &)> &porLinha);

// The statements above, for a look at their query plans.
QString sqlResumos(bool soNovas);
QString sqlAnterior();
QString sqlAnteriorEsperando();

} // namespace Consultas
