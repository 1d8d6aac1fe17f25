#pragma once

#include "compartilhado/servidor_falhas.h"

#include <QSqlDatabase>
#include <QStringList>

// The shared archive's tables on the server: those of the local file that the counters share, with
// PostgreSQL's types, plus what sharing needs (the key of each consultation, the counter that recorded it).
namespace ServidorEsquema {

// Each object with the statements that make it.
struct Objeto {
    QString nome;
    QStringList sql;
};
QList<Objeto> objetos();

// The archive's own identity, made with its tables: a counter that finds another identity than the one its
// marks of "sent" refer to (a new server) sends its consultations again; their keys keep them single.
bool lerIdentidade(QSqlDatabase db, QString *identidade);

// Creates what is missing, one counter at a time, and checks that the user may read and write the tables.
// With `soExperimentar` everything is undone at the end, so a connection test leaves nothing behind.
bool preparar(QSqlDatabase db, const ArquivoConfiguracao::Configuracao &c, bool soExperimentar,
              ServidorFalhas::Diagnostico *d);

// Taken by every transaction that writes consultations, and held until it ends: the ids then become
// visible in the order they are handed out, so a counter that reads "after id N" misses none.
QString sqlTravarGravacoes();

} // namespace ServidorEsquema
