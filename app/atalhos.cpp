#include "atalhos.h"

#include "base/cfg_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#if defined(Q_OS_WIN)
#include "linha_de_comando_windows.h"

#include <string>
#include <vector>
#endif

namespace Atalhos {

namespace {

// A value of a desktop entry's string key: backslash, line breaks and a leading blank escaped.
QString valorDesktop(const QString &texto)
{
    QString saida;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('\\'))
            saida += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            saida += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            saida += QStringLiteral("\\r");
        else if (c == QLatin1Char('\t'))
            saida += QStringLiteral("\\t");
        else if (c == QLatin1Char(' ') && i == 0)
            saida += QStringLiteral("\\s");
        else
            saida += c;
    }
    return saida;
}

// One argument of the Exec key: always double-quoted, with the four characters that stay
// special inside the quotes escaped, and % doubled so it is not read as a field code.
QString argumentoExec(const QString &texto)
{
    QString saida = QStringLiteral("\"");
    for (const QChar c : texto) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            saida += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            saida += QLatin1Char('%');
        saida += c;
    }
    return saida + QLatin1Char('"');
}

bool gravarArquivo(const QString &caminho, const QByteArray &conteudo, bool executavel)
{
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(conteudo) != conteudo.size() || !arquivo.commit())
        return false;
    if (executavel) {
        // Desktops start a launcher lying on the desktop only when it is executable.
        QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                           | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    return true;
}

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
// The window icon lives in the program's resources; a launcher needs it as a file.
QString gravarIcone()
{
    const QImage imagem(QStringLiteral(":/resources/images/app_icon.png"));
    if (imagem.isNull())
        return QString();
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                          + QStringLiteral("/icons/hicolor/%1x%2/apps").arg(imagem.width()).arg(imagem.height());
    const QString caminho = pasta + QStringLiteral("/tarvela.png");
    if (!QDir().mkpath(pasta) || !imagem.save(caminho, "PNG"))
        return QString();
    return caminho;
}
#endif

void criarAtalhosDoSistema(const QString &programa, const QString &pasta)
{
#if defined(Q_OS_WIN)
    // The line is the one QProcess would build from the list, made by code the Windows checks run.
    std::vector<std::wstring> lista;
    for (const QString &argumento : argumentosPowerShell(comandoPowerShell(programa, pasta)))
        lista.push_back(argumento.toStdWString());
    QProcess powershell;
    powershell.setProgram(QStringLiteral("powershell"));
    powershell.setNativeArguments(QString::fromStdWString(LinhaDeComandoWindows::argumentos(lista)));
    powershell.startDetached();
#elif !defined(Q_OS_MACOS)
    const QByteArray entrada = entradaDesktop(programa, pasta, gravarIcone()).toUtf8();
    const QString arquivo = QLatin1Char('/') + QLatin1String(nomeDoLancador);
    const QString aplicativos = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    // The package's launcher already puts Tarvela in the menu.
    if (!haLancadorDoSistema() && !aplicativos.isEmpty() && QDir().mkpath(aplicativos))
        gravarArquivo(aplicativos + arquivo, entrada, true);
    // Only a real desktop folder: without one the user's settings point it at the home folder.
    const QString areaDeTrabalho = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!areaDeTrabalho.isEmpty() && QFileInfo(areaDeTrabalho).isDir()
        && QDir(areaDeTrabalho).canonicalPath() != QDir(QDir::homePath()).canonicalPath())
        gravarArquivo(areaDeTrabalho + arquivo, entrada, true);
#else
    Q_UNUSED(programa);
    Q_UNUSED(pasta);
#endif
}

} // namespace

bool haLancadorDoSistema()
{
    const QString doUsuario = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QStringList pastas = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString &pasta : pastas) {
        if (pasta != doUsuario && QFileInfo::exists(pasta + QLatin1Char('/') + QLatin1String(nomeDoLancador)))
            return true;
    }
    return false;
}

QString aspasPowerShell(const QString &texto)
{
    QString dobrado = texto;
    dobrado.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + dobrado + QLatin1Char('\'');
}

QString comandoPowerShell(const QString &programa, const QString &pasta)
{
    return QStringLiteral("$w = New-Object -ComObject WScript.Shell; foreach ($d in "
                          "@([Environment]::GetFolderPath('Desktop'), [Environment]::GetFolderPath('Programs'))) "
                          "{ if ($d) { $s = $w.CreateShortcut((Join-Path $d 'Tarvela.lnk')); $s.TargetPath = ")
           + aspasPowerShell(programa) + QStringLiteral("; $s.WorkingDirectory = ") + aspasPowerShell(pasta)
           + QStringLiteral("; $s.IconLocation = ") + aspasPowerShell(programa + QStringLiteral(",0"))
           + QStringLiteral("; $s.Description = 'Tarvela'; $s.Save() } }");
}

QStringList argumentosPowerShell(const QString &comando)
{
    return {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-ExecutionPolicy"),
            QStringLiteral("Bypass"),     QStringLiteral("-Command"),        comando};
}

QString entradaDesktop(const QString &programa, const QString &pasta, const QString &icone)
{
    QString texto = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Version=1.0\n"
                                   "Name=Tarvela\n"
                                   "Exec=")
                    + valorDesktop(argumentoExec(programa)) + QStringLiteral("\nPath=") + valorDesktop(pasta)
                    + QLatin1Char('\n');
    if (!icone.isEmpty())
        texto += QStringLiteral("Icon=") + valorDesktop(icone) + QLatin1Char('\n');
    texto += QStringLiteral("Terminal=false\n"
                            "Categories=Office;Finance;\n");
    return texto;
}

bool criarNaPrimeiraVez()
{
    if (CfgApp::valor(QStringLiteral("atalho_criado"), QString()) == QLatin1String("1"))
        return false;
    const QString pastaDoPrograma = QCoreApplication::applicationDirPath();
    // Only an installed copy has the updater beside it; the check runs again at the next start.
    if (!QFileInfo(pastaDoPrograma + QStringLiteral("/instalador")).isDir())
        return false;
    criarAtalhosDoSistema(QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
                          QDir::toNativeSeparators(pastaDoPrograma));
    CfgApp::salvar(QStringLiteral("atalho_criado"), QStringLiteral("1"));
    return true;
}

} // namespace Atalhos
