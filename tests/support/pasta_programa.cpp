/*
 * Locates the folder the test executable runs from, which is where the app keeps its data.
 * limparDados first closes and unregisters the default SQL connection, then deletes db and
 * db-backup there, whether each is a folder or a file.
 */
#include "pasta_programa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

namespace Testes {

QString pastaDoPrograma()
{
    return QCoreApplication::applicationDirPath();
}

void fecharBanco()
{
    const QString nome = QString::fromLatin1(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(nome)) {
        {
            QSqlDatabase db = QSqlDatabase::database(nome, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(nome);
    }
}

void limparDados()
{
    fecharBanco();
    for (const char *nome : {"db", "db-backup"}) {
        const QString caminho = pastaDoPrograma() + QLatin1Char('/') + QLatin1String(nome);
        const QFileInfo info(caminho);
        if (info.isDir())
            QDir(caminho).removeRecursively();
        else if (info.exists())
            QFile::remove(caminho);
    }
}

} // namespace Testes
