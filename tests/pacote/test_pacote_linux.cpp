// The Linux package as a shop gets it: built by cpack from this build, unpacked with dpkg -x, and
// the unpacked program started.

#include "ambiente_usuario.h"
#include "atalhos.h"
#include "arquivo/db_local.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one process run; codigo stays -1 after a timeout or a crash, so such a run never
// passes a check for 0.
struct Saida {
    int codigo = -1;
    QString texto;
};

// Runs a program to the end in the given environment and joins its standard output and error into
// one text, which the checks then use as their failure message.
Saida executar(const QString &programa, const QStringList &argumentos, int limiteMs = 60000,
               const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(programa, argumentos);
    Saida s;
    // On timeout the process is killed and waited for, and the text names the program instead of
    // holding its output.
    if (!p.waitForFinished(limiteMs)) {
        p.kill();
        p.waitForFinished();
        s.texto = QStringLiteral("tempo esgotado: ") + programa;
        return s;
    }
    // A crash reports -1 rather than whatever exit code QProcess holds.
    s.codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    s.texto = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return s;
}

// Package names of a Depends line, without versions; each alternative counts.
QSet<QString> nomesDosPacotes(const QString &campo)
{
    QSet<QString> nomes;
    // Commas separate dependencies and bars separate alternatives, and both split the field, so
    // "liba (>= 1), libb | libc" gives liba, libb and libc.
    const QStringList partes = campo.split(QRegularExpression(QStringLiteral("[,|]")), Qt::SkipEmptyParts);
    // Each piece keeps only its first word, which drops a version in brackets, and then only the
    // part before a colon, which drops an architecture qualifier.
    for (const QString &parte : partes)
        nomes.insert(parte.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0));
    return nomes;
}

// The keys of a desktop entry's main group.
QMap<QString, QString> lerEntrada(const QString &caminho)
{
    QMap<QString, QString> chaves;
    QFile f(caminho);
    // An unreadable file gives an empty map, so every key check made on it then fails with an
    // empty value.
    if (!f.open(QIODevice::ReadOnly))
        return chaves;
    const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &linha : linhas) {
        const int igual = linha.indexOf(QLatin1Char('='));
        // Only lines with a key before the first '=' count and comment lines are skipped; group
        // headers have no '=' and add nothing.
        if (igual > 0 && !linha.startsWith(QLatin1Char('#')))
            chaves.insert(linha.left(igual), linha.mid(igual + 1));
    }
    // A file whose first nonblank line is not the main group header counts as having no entry at
    // all.
    if (!linhas.isEmpty() && linhas.first() != QLatin1String("[Desktop Entry]"))
        chaves.clear();
    return chaves;
}

// Lists every file under a folder, hidden and system ones too, as sorted relative paths, so two
// trees can be compared as plain lists.
QStringList arquivosSob(const QString &pasta)
{
    QStringList saida;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        saida << QDir(pasta).relativeFilePath(it.next());
    saida.sort();
    return saida;
}

} // namespace

class TestPacoteLinux : public QObject
{
    Q_OBJECT

private:
    // Holds the built packages and the unpacked tree for the whole run; initTestCase fills deb_,
    // tgz_ and raiz_ before any other slot reads them.
    QTemporaryDir pasta_;
    QString deb_, tgz_, raiz_;

    // The program's own folder inside the unpacked tree.
    QString programa() const { return raiz_ + QStringLiteral("/usr/lib/tarvela"); }

    // The unpacked program started through its link on the PATH, with a fresh home; it opens
    // the main window and closes it. The home's files afterwards, relative to it.
    QStringList rodarDesempacotado(Testes::CasaTemporaria &casa, const QString &dadosDoSistema, Saida *saida)
    {
        // The offscreen platform needs no display, so the program can start on a machine without
        // one.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ambiente.insert(QStringLiteral("TARVELA_ABRIR_E_FECHAR"), QStringLiteral("1"));
        // An empty value leaves the system's XDG_DATA_DIRS untouched; the menu test passes the
        // unpacked share folder instead.
        if (!dadosDoSistema.isEmpty())
            ambiente.insert(QStringLiteral("XDG_DATA_DIRS"), dadosDoSistema);
        *saida = executar(raiz_ + QStringLiteral("/usr/bin/tarvela"), {}, 60000, ambiente);
        // The list is taken after the process has exited, so it holds everything that run wrote.
        return casa.arquivos();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(pasta_.isValid());
        // The package of this very build (a fresh cpack run, in a scratch folder).
        const Saida cpack = executar(QStringLiteral(TARVELA_CPACK),
                                     {QStringLiteral("--config"), QStringLiteral(TARVELA_BUILD "/CPackConfig.cmake"),
                                      QStringLiteral("-B"), pasta_.filePath(QStringLiteral("pacotes"))},
                                     240000);
        // cpack gets a four-minute limit instead of the one-minute default of executar.
        QVERIFY2(cpack.codigo == 0, qPrintable(cpack.texto));
        QDir pacotes(pasta_.filePath(QStringLiteral("pacotes")));
        const QStringList debs = pacotes.entryList({QStringLiteral("tarvela_*.deb")}, QDir::Files);
        const QStringList tgzs = pacotes.entryList({QStringLiteral("tarvela-*.tar.gz")}, QDir::Files);
        // Exactly one of each is required, so a stray second package cannot be picked by mistake.
        QCOMPARE(debs.size(), 1);
        QCOMPARE(tgzs.size(), 1);
        deb_ = pacotes.filePath(debs.first());
        tgz_ = pacotes.filePath(tgzs.first());

        raiz_ = pasta_.filePath(QStringLiteral("raiz"));
        // dpkg -x unpacks the files without installing the package or running its scripts, so
        // raiz_ holds only what the package carries.
        const Saida x = executar(QStringLiteral("dpkg"), {QStringLiteral("-x"), deb_, raiz_});
        QVERIFY2(x.codigo == 0, qPrintable(x.texto));
    }

    void campos()
    {
        // dpkg-deb -f prints one control field; trimmed drops the newline that follows it.
        auto campo = [this](const char *nome) {
            return executar(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_, QString::fromLatin1(nome)})
                .texto.trimmed();
        };
        QCOMPARE(campo("Package"), QStringLiteral("tarvela"));
        QCOMPARE(campo("Version"), QStringLiteral("0.1.4"));
        const QSet<QString> depende = nomesDosPacotes(campo("Depends"));
        // Each of these packages must be in Depends; the missing name is the failure message.
        for (const char *p : {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6network6", "libqt6sql6",
                              "libqt6sql6-sqlite", "libqt6sql6-psql", "libqt6keychain1"})
            QVERIFY2(depende.contains(QString::fromLatin1(p)), p);
        const QSet<QString> recomenda = nomesDosPacotes(campo("Recommends"));
        QVERIFY(recomenda.contains(QStringLiteral("qt6-translations-l10n")));
        QVERIFY(recomenda.contains(QStringLiteral("fonts-noto-color-emoji")));
        QCOMPARE(QFileInfo(deb_).fileName(), QStringLiteral("tarvela_0.1.4_%1.deb").arg(campo("Architecture")));
    }

    void conteudo()
    {
        const QFileInfo executavel(programa() + QStringLiteral("/tarvela"));
        QVERIFY(executavel.isFile() && executavel.isExecutable());
        const QFileInfo link(raiz_ + QStringLiteral("/usr/bin/tarvela"));
        QVERIFY(link.isSymLink());
        // The PATH entry must be a symlink to the real binary under usr/lib, so starting it by
        // name runs the packaged copy.
        QCOMPARE(link.symLinkTarget(), executavel.absoluteFilePath());
        // The marker's name comes from the same DbLocal the program uses, so the package and the
        // program cannot disagree on it.
        QVERIFY(QFile::exists(programa() + QLatin1Char('/') + QLatin1String(DbLocal::marcaDadosNoUsuario)));

        const QImage icone(raiz_ + QStringLiteral("/usr/share/icons/hicolor/64x64/apps/tarvela.png"));
        // A missing or unreadable file gives a null image of size 0x0, so this also checks that
        // the icon exists.
        QCOMPARE(icone.size(), QSize(64, 64));

        // The menu launcher: found by its name, starting the program on the PATH with the themed icon.
        const QString lancador = raiz_ + QStringLiteral("/usr/share/applications/") + QLatin1String(Atalhos::nomeDoLancador);
        const QMap<QString, QString> chaves = lerEntrada(lancador);
        QCOMPARE(chaves.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(chaves.value(QStringLiteral("Name")), QStringLiteral("Tarvela"));
        QCOMPARE(chaves.value(QStringLiteral("Exec")), QStringLiteral("tarvela"));
        QCOMPARE(chaves.value(QStringLiteral("Icon")), QStringLiteral("tarvela"));
        QCOMPARE(chaves.value(QStringLiteral("Terminal")), QStringLiteral("false"));
        QVERIFY(chaves.value(QStringLiteral("Categories")).endsWith(QLatin1Char(';')));

        // The licence texts travel with the program, where "Ver licenças" looks for them.
        const QString licencas = QStringLiteral(TARVELA_FONTES "/licencas");
        // The source folder must not be empty, or the comparison below would pass with no licences
        // shipped.
        QVERIFY(!arquivosSob(licencas).isEmpty());
        QCOMPARE(arquivosSob(programa() + QStringLiteral("/licencas")), arquivosSob(licencas));

        // Nothing but these: no build leftovers, no data folder.
        QStringList todos = arquivosSob(raiz_);
        // Licence files are counted, then removed, so the rest can be matched against an exact
        // list.
        QCOMPARE(todos.filter(QRegularExpression(QStringLiteral("^usr/lib/tarvela/licencas/"))).size(),
                 arquivosSob(licencas).size());
        todos.removeIf([](const QString &a) { return a.startsWith(QStringLiteral("usr/lib/tarvela/licencas/")); });
        // Any file beyond these five makes the lists differ.
        QCOMPARE(todos, (QStringList{"usr/bin/tarvela", "usr/lib/tarvela/dados-na-pasta-do-usuario",
                                     "usr/lib/tarvela/tarvela", "usr/share/applications/tarvela.desktop",
                                     "usr/share/icons/hicolor/64x64/apps/tarvela.png"}));
    }

    // Every library the program links comes from a package the .deb depends on.
    void bibliotecasNasDependencias()
    {
        // Depends is read again with versions still inside; nomesDosPacotes strips them.
        const QSet<QString> depende = nomesDosPacotes(
            executar(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_, QStringLiteral("Depends")}).texto);
        // objdump -p prints the dynamic section, whose NEEDED lines name each shared library the
        // binary links.
        const Saida objdump = executar(QStringLiteral("objdump"), {QStringLiteral("-p"), programa() + "/tarvela"});
        QCOMPARE(objdump.codigo, 0);
        const Saida ldconfig = executar(QStringLiteral("/sbin/ldconfig"), {QStringLiteral("-p")});
        QCOMPARE(ldconfig.codigo, 0);
        QStringList necessarias;
        static const QRegularExpression reNeeded(QStringLiteral("^\\s*NEEDED\\s+(\\S+)$"),
                                                 QRegularExpression::MultilineOption);
        for (auto it = reNeeded.globalMatch(objdump.texto); it.hasNext();)
            necessarias << it.next().captured(1);
        // If parsing the NEEDED lines found nothing, the loop below would check nothing, so one
        // known library must be present.
        QVERIFY(necessarias.contains(QStringLiteral("libQt6Widgets.so.6")));
        for (const QString &biblioteca : std::as_const(necessarias)) {
            // Matches the ldconfig cache line for this name on the x86-64 ABI and captures the
            // path after "=>".
            const QRegularExpression reCaminho(QStringLiteral("^\\s*%1 \\(libc6,x86-64[^)]*\\) => (\\S+)$")
                                                   .arg(QRegularExpression::escape(biblioteca)),
                                               QRegularExpression::MultilineOption);
            const QString caminho = reCaminho.match(ldconfig.texto).captured(1);
            QVERIFY2(!caminho.isEmpty(), qPrintable(biblioteca));
            // dpkg -S answers "package: path"; taking the part before the first colon also drops
            // an architecture qualifier such as ":amd64".
            Saida dono = executar(QStringLiteral("dpkg"), {QStringLiteral("-S"), caminho});
            if (dono.codigo != 0) // merged /usr: dpkg may know the other spelling of the path
                dono = executar(QStringLiteral("dpkg"), {QStringLiteral("-S"), QFileInfo(caminho).canonicalFilePath()});
            QVERIFY2(dono.codigo == 0, qPrintable(caminho + QStringLiteral(": ") + dono.texto));
            const QString pacote = dono.texto.section(QLatin1Char(':'), 0, 0).trimmed();
            QVERIFY2(depende.contains(pacote), qPrintable(biblioteca + QStringLiteral(" vem de ") + pacote));
        }
    }

    // The unpacked program starts, and its data goes to the user's folder, never beside it.
    void programaDesempacotadoGuardaNoUsuario()
    {
        Testes::CasaTemporaria casa;
        QVERIFY(casa.valida());
        Saida saida;
        const QStringList arquivos = rodarDesempacotado(casa, QString(), &saida);
        QVERIFY2(saida.codigo == 0, qPrintable(saida.texto));

        // Data folder relative to the fresh home.
        const QString dados = QStringLiteral(".local/share/Brivel/Tarvela");
        QVERIFY2(arquivos.contains(dados + QStringLiteral("/db/tarvela.db")), qPrintable(arquivos.join('\n')));
        // Exactly one backup must exist, named "db-" followed by digit pairs, as in
        // "db-12-34h56.db".
        QCOMPARE(arquivos.filter(QRegularExpression(QStringLiteral("^%1/db-backup/db-\\d\\d-\\d\\dh\\d\\d\\.db$")
                                                        .arg(QRegularExpression::escape(dados))))
                     .size(),
                 1);
        // Nothing else in the home (no launcher of its own), nothing new beside the program.
        for (const QString &arquivo : arquivos)
            QVERIFY2(arquivo.startsWith(dados + QStringLiteral("/db")), qPrintable(arquivo));
        // The program folder must hold exactly what the package put there, so no database or
        // backup was written beside the binary.
        QCOMPARE(QDir(programa()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"dados-na-pasta-do-usuario", "licencas", "tarvela"}));

        // A second start opens the same database.
        const Saida segunda = executar(raiz_ + QStringLiteral("/usr/bin/tarvela"), {}, 60000, [] {
            QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
            a.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            a.insert(QStringLiteral("TARVELA_ABRIR_E_FECHAR"), QStringLiteral("1"));
            return a;
        }());
        QCOMPARE(segunda.codigo, 0);
        // Still only one database file in the home, so the second start reused the first one
        // rather than making another.
        QCOMPARE(casa.arquivos().filter(QStringLiteral("tarvela.db")).size(), 1);
    }

    // With the package's launcher in the menu, the first-run shortcuts (an "instalador" beside the
    // program) add only the desktop's launcher.
    void semSegundoLancadorNoMenu()
    {
        Testes::CasaTemporaria casa;
        // A Desktop folder in the fresh home gives the desktop launcher a place to go.
        QVERIFY(QDir().mkpath(casa.home() + QStringLiteral("/Desktop")));
        const QString instalador = programa() + QStringLiteral("/instalador");
        QVERIFY(QDir().mkpath(instalador));
        Saida saida;
        // The unpacked share folder, where the package's launcher lies, is given as the system
        // data folder.
        const QStringList arquivos = rodarDesempacotado(casa, raiz_ + QStringLiteral("/usr/share"), &saida);
        // Removed before any check, so a failing check cannot leave the folder behind for the
        // tests that follow.
        QDir(instalador).removeRecursively();
        QVERIFY2(saida.codigo == 0, qPrintable(saida.texto));
        QVERIFY2(arquivos.contains(QStringLiteral("Desktop/tarvela.desktop")), qPrintable(arquivos.join('\n')));
        // No launcher may be written into the user's own menu folder.
        QVERIFY(arquivos.filter(QStringLiteral(".local/share/applications")).isEmpty());
    }

    void arquivoTarGz()
    {
        // tar -tzf lists one member per line; each expected file must appear with the top folder
        // in front and a newline after it, so a longer name cannot match by prefix.
        const Saida lista = executar(QStringLiteral("tar"), {QStringLiteral("-tzf"), tgz_});
        QCOMPARE(lista.codigo, 0);
        const QString topo = QStringLiteral("tarvela-0.1.4-Linux/");
        for (const char *arquivo : {"lib/tarvela/tarvela", "lib/tarvela/dados-na-pasta-do-usuario", "bin/tarvela",
                                    "share/applications/tarvela.desktop",
                                    "share/icons/hicolor/64x64/apps/tarvela.png"})
            QVERIFY2(lista.texto.contains(topo + QLatin1String(arquivo) + QLatin1Char('\n')), arquivo);
    }
};

QTEST_MAIN(TestPacoteLinux)
#include "test_pacote_linux.moc"
