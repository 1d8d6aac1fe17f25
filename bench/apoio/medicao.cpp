/*
 * Helpers the screen benchmarks share: a clock of this thread's processor time, a wait for a
 * window's first paint, a bare query that reads every value to serve as the floor, and a close of
 * the default connection.
 */
#include "medicao.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <ctime>

namespace Medicao {

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds both become milliseconds, so 2 s and 500000 ns give 2000.5 ms.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void esperarPintada(QWidget *janela)
{
    // Polls in 5 ms slices until the platform window exists and is exposed; the last processEvents
    // lets the paint queued by the exposure go through.
    while (!janela->windowHandle() || !janela->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

qint64 selecao(const QSqlDatabase &db, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = false;
    if (valores.isEmpty()) {
        ok = q.exec(sql);
    } else {
        q.prepare(sql);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        return -1;
    qint64 linhas = 0;
    // The column count is read once, and each row then reads every column so the floor pays for
    // fetching each value.
    const int colunas = q.record().count();
    while (q.next()) {
        for (int i = 0; i < colunas; ++i)
            q.value(i);
        ++linhas;
    }
    return linhas;
}

void fecharBanco()
{
    {
        // The handle lives in its own block so it is destroyed before removeDatabase, which
        // otherwise warns that the connection is still in use; false fetches it without opening
        // it.
        QSqlDatabase db = QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QString::fromLatin1(QSqlDatabase::defaultConnection));
}

} // namespace Medicao
