/*
 * Tests how Tarvela's shortcuts and launchers are built and when they are first created. On
 * Windows the check is on the PowerShell command text: it is compared exactly, then re-read the
 * way PowerShell reads single-quoted literals, so that any path comes back unchanged and the code
 * around it stays the same. On other systems the freedesktop entry is re-read with its string
 * escapes and its Exec splitting undone. First-run creation runs in a temporary home and depends
 * on the instalador folder next to the program: without that folder nothing is made, with it the
 * launchers appear, "atalho_criado" becomes "1", and a second call creates nothing.
 */
#include "ambiente_usuario.h"
#include "atalhos.h"
#include "base/cfg_app.h"
#include "arquivo/db_local.h"
#include "pasta_programa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

namespace {

// The single-quoted literals of a PowerShell command, read the way PowerShell reads them
// ('' inside stands for one '); an unterminated literal yields "<aberto>".
QStringList literaisPowerShell(const QString &comando)
{
    QStringList saida;
    int i = 0;
    // Characters outside a literal are skipped one at a time, and only an apostrophe opens a
    // literal, so text in double quotes or after a $ is not counted as a literal.
    while (i < comando.size()) {
        if (comando.at(i) != QLatin1Char('\'')) {
            ++i;
            continue;
        }
        QString literal;
        ++i;
        bool fechado = false;
        while (i < comando.size()) {
            if (comando.at(i) == QLatin1Char('\'')) {
                // Inside a literal a doubled apostrophe is one apostrophe and is not a closing
                // quote: 'O''Brien' yields O'Brien, while 'O'Brien' yields O and leaves Brien
                // outside the literal.
                if (i + 1 < comando.size() && comando.at(i + 1) == QLatin1Char('\'')) {
                    literal += QLatin1Char('\'');
                    i += 2;
                    continue;
                }
                ++i;
                fechado = true;
                break;
            }
            literal += comando.at(i++);
        }
        // An unterminated literal is put in the list as a marker instead of its partial text, so
        // any comparison against the expected literals fails.
        saida << (fechado ? literal : QStringLiteral("<aberto>"));
    }
    return saida;
}

// The command with its literals blanked: what PowerShell runs as code.
QString codigoPowerShell(const QString &comando)
{
    QString saida;
    bool dentro = false;
    for (int i = 0; i < comando.size(); ++i) {
        const QChar c = comando.at(i);
        if (c == QLatin1Char('\'')) {
            // A doubled apostrophe inside a literal is dropped entirely and does not toggle the
            // state, so 'a''b' becomes '' and the quoting does not leak into the code text.
            if (dentro && i + 1 < comando.size() && comando.at(i + 1) == QLatin1Char('\'')) {
                ++i;
                continue;
            }
            dentro = !dentro;
            // The quote marks themselves are kept, which keeps each literal's position in the
            // code; two commands that differ only in their literal contents produce the same text.
            saida += c;
            continue;
        }
        if (!dentro)
            saida += c;
    }
    return saida;
}

// A desktop entry's keys, with the string escapes undone.
QMap<QString, QString> lerEntrada(const QString &texto)
{
    QMap<QString, QString> chaves;
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (const QString &linha : linhas) {
        const int igual = linha.indexOf(QLatin1Char('='));
        // Group headers such as [Desktop Entry] and lines without '=' are skipped. The key is
        // everything before the first '=', so an '=' inside a value survives.
        if (linha.startsWith(QLatin1Char('[')) || igual < 0)
            continue;
        const QString bruto = linha.mid(igual + 1);
        QString valor;
        for (int i = 0; i < bruto.size(); ++i) {
            if (bruto.at(i) == QLatin1Char('\\') && i + 1 < bruto.size()) {
                const QChar e = bruto.at(++i);
                valor += e == QLatin1Char('s')   ? QChar(' ')
                         : e == QLatin1Char('n') ? QChar('\n')
                         : e == QLatin1Char('t') ? QChar('\t')
                         : e == QLatin1Char('r') ? QChar('\r')
                                                 : e;
            } else {
                valor += bruto.at(i);
            }
        }
        // A repeated key replaces the earlier one. The line count check in entradaDesktop is what
        // catches duplicates.
        chaves.insert(linha.left(igual), valor);
    }
    return chaves;
}

// The arguments of an Exec value (after the string escapes), as a launcher splits them.
QStringList argumentosExec(const QString &exec)
{
    QStringList args;
    QString atual;
    bool temAtual = false;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        // A double-quoted run belongs to the current argument, and inside it a backslash keeps the
        // next character. temAtual is set so that "" still yields an empty argument, and the outer
        // ++i steps over the closing quote.
        if (c == QLatin1Char('"')) {
            temAtual = true;
            for (++i; i < exec.size() && exec.at(i) != QLatin1Char('"'); ++i) {
                if (exec.at(i) == QLatin1Char('\\') && i + 1 < exec.size())
                    ++i;
                atual += exec.at(i);
            }
        } else if (c == QLatin1Char(' ')) {
            if (temAtual)
                args << atual;
            atual.clear();
            temAtual = false;
        } else {
            atual += c;
            temAtual = true;
        }
    }
    if (temAtual)
        args << atual;
    // %% becomes % only after splitting, and this applies to quoted arguments too: "/tmp/100%%"
    // yields /tmp/100%.
    for (QString &a : args)
        a.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

// Returns an empty string when the file cannot be opened, so a missing launcher parses to no keys
// and its comparisons fail.
QString lerArquivo(const QString &caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The folder next to the program whose presence criarNaPrimeiraVez requires before it creates
// anything.
QString pastaInstalador()
{
    return Testes::pastaDoPrograma() + QStringLiteral("/instalador");
}

// Removes either a directory or a plain file of that name, because semInstaladorNadaECriado leaves
// a file there.
void removerInstalador()
{
    const QFileInfo info(pastaInstalador());
    if (info.isDir())
        QDir(pastaInstalador()).removeRecursively();
    else if (info.exists())
        QFile::remove(pastaInstalador());
}

} // namespace

class TestAtalhos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears the data and the instalador folder before reopening the local database, so each test
    // starts with no "atalho_criado" setting and no trigger folder. The database error text is
    // shown if opening fails.
    void init()
    {
        Testes::limparDados();
        removerInstalador();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
    }
    void cleanupTestCase()
    {
        removerInstalador();
        Testes::limparDados();
    }

    void comandoExatoDoPowerShell()
    {
        const QString comando = Atalhos::comandoPowerShell(QStringLiteral("C:\\Tarvela\\tarvela.exe"),
                                                           QStringLiteral("C:\\Tarvela"));
        QCOMPARE(comando,
                 QStringLiteral("$w = New-Object -ComObject WScript.Shell; foreach ($d in @([Environment]::GetFolderPath("
                                "'Desktop'), [Environment]::GetFolderPath('Programs'))) { if ($d) { $s = "
                                "$w.CreateShortcut((Join-Path $d 'Tarvela.lnk')); $s.TargetPath = "
                                "'C:\\Tarvela\\tarvela.exe'; $s.WorkingDirectory = 'C:\\Tarvela'; $s.IconLocation = "
                                "'C:\\Tarvela\\tarvela.exe,0'; $s.Description = 'Tarvela'; $s.Save() } }"));
        // The command travels as the single argument after -Command, with no profile, no prompts
        // and the execution policy bypassed.
        QCOMPARE(Atalhos::argumentosPowerShell(comando),
                 (QStringList{"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-Command", comando}));
    }

    // Whatever the path holds, PowerShell must read back exactly the program, its folder and its icon,
    // and the code around them must stay the same.
    void aspasDoPowerShell_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::newRow("simples") << "C:\\Tarvela";
        QTest::newRow("apostrofo") << "C:\\Users\\Joana D'Arc\\Tarvela";
        QTest::newRow("dois apostrofos seguidos") << "C:\\Lojas ''Boa Vista''\\Tarvela";
        QTest::newRow("apostrofo no fim") << "C:\\Sant'";
        QTest::newRow("cara de codigo") << "C:\\x'; Remove-Item -Recurse C:\\ ; '";
        QTest::newRow("cifrao e crase") << "C:\\$env:TEMP `n\\Tarvela";
    }
    void aspasDoPowerShell()
    {
        QFETCH(QString, pasta);
        const QString programa = pasta + QStringLiteral("\\tarvela.exe");
        const QString comando = Atalhos::comandoPowerShell(programa, pasta);
        // Seven literals in order: the two folder names, the link name, the target, the working
        // folder, the icon location with ",0", and the description. An apostrophe that was not
        // doubled would close a literal early and change both the count and the texts.
        QCOMPARE(literaisPowerShell(comando),
                 (QStringList{"Desktop", "Programs", "Tarvela.lnk", programa, pasta, programa + ",0", "Tarvela"}));
        // A command built from plain "E" and "D" gives the reference code, so no row can change
        // the code outside the literals. For example, the "cara de codigo" row must not turn
        // Remove-Item into code.
        QCOMPARE(codigoPowerShell(comando),
                 codigoPowerShell(Atalhos::comandoPowerShell(QStringLiteral("E"), QStringLiteral("D"))));
        // Wraps the text in single quotes and doubles each apostrophe inside it.
        QCOMPARE(Atalhos::aspasPowerShell(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    }

    void entradaDesktop_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::newRow("simples") << "/opt/tarvela";
        QTest::newRow("espaco e acento") << "/home/joana/Área de Trabalho/Tarvela";
        QTest::newRow("apostrofo") << "/home/o'brien/Tarvela";
        QTest::newRow("especiais") << "/tmp/a \"b\" $HOME `x` \\ 100% ;|&";
        QTest::newRow("espaco no comeco") << " /tmp/x";
    }
    void entradaDesktop()
    {
        QFETCH(QString, pasta);
        const QString programa = pasta + QStringLiteral("/tarvela");
        const QString icone = pasta + QStringLiteral("/icone.png");
        const QString texto = Atalhos::entradaDesktop(programa, pasta, icone);
        QVERIFY(texto.startsWith(QStringLiteral("[Desktop Entry]\n")));
        const QMap<QString, QString> chaves = lerEntrada(texto);
        QCOMPARE(chaves.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(chaves.value(QStringLiteral("Name")), QStringLiteral("Tarvela"));
        // Exec must split back into exactly the program path, so spaces, quotes, $, backquotes,
        // backslashes and % in the path must be escaped well enough that a launcher neither splits
        // nor expands them.
        QCOMPARE(argumentosExec(chaves.value(QStringLiteral("Exec"))), QStringList{programa});
        QCOMPARE(chaves.value(QStringLiteral("Path")), pasta);
        QCOMPARE(chaves.value(QStringLiteral("Icon")), icone);
        // One newline for the header plus one for each key means no blank, unparsed or duplicate
        // lines, given a final newline.
        QCOMPARE(texto.count(QLatin1Char('\n')), chaves.size() + 1);
    }

    void semInstaladorNadaECriado()
    {
        Testes::CasaTemporaria casa;
        QVERIFY(casa.valida());
        QDir().mkpath(casa.home() + QStringLiteral("/Desktop"));
        // A Desktop folder exists, but without the instalador folder the call returns false.
        QVERIFY(!Atalhos::criarNaPrimeiraVez());
        // A file with the folder's name is not the updater's folder either.
        QFile arquivo(pastaInstalador());
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        QVERIFY(!Atalhos::criarNaPrimeiraVez());
        // Nothing was written in the home, and the setting is still unset, so its default value
        // comes back.
        QCOMPARE(casa.arquivos(), QStringList());
        QCOMPARE(CfgApp::valor(QStringLiteral("atalho_criado"), QStringLiteral("ausente")), QStringLiteral("ausente"));
    }

    // Where the launcher lands: the applications folder always, the desktop folder only when there is one.
    void comInstalador_data()
    {
        QTest::addColumn<QString>("userDirs");      // contents of user-dirs.dirs; empty: no file
        QTest::addColumn<QString>("pastaDesktop");  // created under the home; empty: none
        QTest::addColumn<bool>("doPacote");          // the package's launcher in a system data folder
        QTest::addColumn<QStringList>("esperados");
        // Expected paths are relative to the temporary home.
        const QString icone = QStringLiteral(".local/share/icons/hicolor/64x64/apps/tarvela.png");
        const QString app = QStringLiteral(".local/share/applications/tarvela.desktop");
        QTest::newRow("Desktop padrao") << "" << "Desktop" << false
                                        << QStringList{".local/share/applications/tarvela.desktop",
                                                       ".local/share/icons/hicolor/64x64/apps/tarvela.png",
                                                       "Desktop/tarvela.desktop"};
        // user-dirs.dirs is in the list because the test writes it under .config itself.
        QTest::newRow("area de trabalho em portugues")
            << "XDG_DESKTOP_DIR=\"$HOME/Área de Trabalho\"\n" << "Área de Trabalho" << false
            << QStringList{".config/user-dirs.dirs", app, icone, "Área de Trabalho/tarvela.desktop"};
        QTest::newRow("sem pasta de desktop") << "" << "" << false << QStringList{app, icone};
        // A desktop folder that is the home itself gets no launcher, only the menu entry and the
        // icon.
        QTest::newRow("desktop e a propria home")
            << "XDG_DESKTOP_DIR=\"$HOME/\"\n" << "" << false << QStringList{".config/user-dirs.dirs", app, icone};
        // The package already puts Tarvela in the menu: only the desktop gets a launcher.
        QTest::newRow("lancador do pacote") << "" << "Desktop" << true
                                            << QStringList{icone, "Desktop/tarvela.desktop"};
        QTest::newRow("lancador do pacote sem desktop") << "" << "" << true << QStringList{icone};
    }
    void comInstalador()
    {
#ifdef Q_OS_WIN
        QSKIP("the freedesktop launchers; on Windows the shortcuts come from PowerShell, checked through its command text");
#endif
        QFETCH(QString, userDirs);
        QFETCH(QString, pastaDesktop);
        QFETCH(bool, doPacote);
        QFETCH(QStringList, esperados);
        Testes::CasaTemporaria casa;
        QVERIFY(casa.valida());
        if (doPacote) {
            // An empty tarvela.desktop in the system data folder is what haLancadorDoSistema must
            // detect; the file is created when it is opened and closed at the end of the block.
            QVERIFY(QDir().mkpath(casa.sistema() + QStringLiteral("/applications")));
            QFile lancador(casa.sistema() + QStringLiteral("/applications/tarvela.desktop"));
            QVERIFY(lancador.open(QIODevice::WriteOnly));
        }
        QCOMPARE(Atalhos::haLancadorDoSistema(), doPacote);
        if (!userDirs.isEmpty()) {
            QFile f(casa.configuracao() + QStringLiteral("/user-dirs.dirs"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(userDirs.toUtf8());
        }
        if (!pastaDesktop.isEmpty())
            QVERIFY(QDir().mkpath(casa.home() + QLatin1Char('/') + pastaDesktop));
        // The trigger folder is created last, right before the first call.
        QVERIFY(QDir().mkpath(pastaInstalador()));

        QVERIFY(Atalhos::criarNaPrimeiraVez());
        QCOMPARE(casa.arquivos(), esperados);
        QCOMPARE(CfgApp::valor(QStringLiteral("atalho_criado")), QStringLiteral("1"));

        const QString iconePng = casa.dados() + QStringLiteral("/icons/hicolor/64x64/apps/tarvela.png");
        // The icon must be written as a PNG that loads.
        QVERIFY(!QImage(iconePng).isNull());
        for (const QString &relativo : esperados) {
            if (!relativo.endsWith(QStringLiteral(".desktop")))
                continue;
            const QString caminho = casa.home() + QLatin1Char('/') + relativo;
            const QMap<QString, QString> chaves = lerEntrada(lerArquivo(caminho));
            // Each launcher points at the running test binary, uses its folder as Path and the
            // absolute PNG as Icon, and is executable by its owner.
            QCOMPARE(argumentosExec(chaves.value(QStringLiteral("Exec"))),
                     QStringList{QCoreApplication::applicationFilePath()});
            QCOMPARE(chaves.value(QStringLiteral("Path")), QCoreApplication::applicationDirPath());
            QCOMPARE(chaves.value(QStringLiteral("Icon")), iconePng);
            QVERIFY(QFileInfo(caminho).permissions() & QFile::ExeOwner);
        }

        // Once per data folder: a launcher the user removed is not put back.
        for (const QString &relativo : esperados)
            QFile::remove(casa.home() + QLatin1Char('/') + relativo);
        // With "atalho_criado" now "1", deleting every file does not bring the launchers back.
        QVERIFY(!Atalhos::criarNaPrimeiraVez());
        QCOMPARE(casa.arquivos(), QStringList());
    }
};

// Runs without a GUI application. QImage loading works under QCoreApplication.
QTEST_GUILESS_MAIN(TestAtalhos)
#include "test_atalhos.moc"
