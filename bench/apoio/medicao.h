#pragma once

#include <QString>
#include <QVariantList>

class QSqlDatabase;
class QWidget;

// Small pieces every benchmark of the screens uses.
namespace Medicao {

// This thread's processor time, in milliseconds.
double cpuMs();

// Returns once the window is on screen and its first paint went through.
void esperarPintada(QWidget *janela);

// The floor of the list's benchmarks: a bare forward-only query with every value of every row read;
// the rows, or -1 when the query fails.
qint64 selecao(const QSqlDatabase &db, const QString &sql, const QVariantList &valores = {});

// Closes and forgets the default connection.
void fecharBanco();

} // namespace Medicao
