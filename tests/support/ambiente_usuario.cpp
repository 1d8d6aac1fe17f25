/*
 * Saves each of HOME and the three XDG variables before overriding it: a set one with its value in
 * anteriores_, an unset one by name in ausentes_, and the destructor restores the first and unsets
 * the second. All four folders come from the one temporary directory, data and config under the
 * home and the system folder beside it, so arquivos() sees only what was written in the home.
 */
#include "ambiente_usuario.h"

#include <QDir>
#include <QDirIterator>

namespace Testes {

namespace {
const char *const kVariaveis[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS"};
}

CasaTemporaria::CasaTemporaria()
{
    // IsSet rather than an emptiness check, so a variable set to an empty value is restored as
    // empty instead of being removed.
    for (const char *nome : kVariaveis) {
        if (qEnvironmentVariableIsSet(nome))
            anteriores_.append({QByteArray(nome), qgetenv(nome)});
        else
            ausentes_.append(QByteArray(nome));
    }
    // The folders exist before the variables point at them.
    QDir().mkpath(home());
    QDir().mkpath(dados());
    QDir().mkpath(configuracao());
    QDir().mkpath(sistema());
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dados()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuracao()));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(sistema()));
}

CasaTemporaria::~CasaTemporaria()
{
    for (const auto &par : anteriores_)
        qputenv(par.first.constData(), par.second);
    for (const QByteArray &nome : ausentes_)
        qunsetenv(nome.constData());
}

QString CasaTemporaria::home() const
{
    return pasta_.path() + QStringLiteral("/casa");
}

QString CasaTemporaria::dados() const
{
    return home() + QStringLiteral("/.local/share");
}

QString CasaTemporaria::configuracao() const
{
    return home() + QStringLiteral("/.config");
}

QString CasaTemporaria::sistema() const
{
    return pasta_.path() + QStringLiteral("/sistema");
}

QStringList CasaTemporaria::arquivos() const
{
    QStringList saida;
    QDirIterator it(home(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        saida << QDir(home()).relativeFilePath(it.next());
    saida.sort();
    return saida;
}

} // namespace Testes
