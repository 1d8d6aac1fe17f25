#include "ambiente_usuario.h"
#include "arquivo/db_local.h"
#include "base/pasta_privada.h"
#include "consultas_de_teste.h"
#include "pasta_programa.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The data folder keeps other people's credit data: after a run started with the usual umask 022, every folder
// and file the program keeps there is its user's alone, including what an older version (or another part of the
// program: a set-aside file, a pending answer) left readable, and another account cannot read the database.
namespace {

QString marcaNoPrograma()
{
    return Testes::pastaDoPrograma() + QLatin1Char('/') + QLatin1String(DbLocal::marcaDadosNoUsuario);
}

QString modo(const QString &caminho)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(caminho).constData(), &st) != 0)
        return QStringLiteral("?");
    return QString::number(st.st_mode & 07777, 8);
}

// Everything the program keeps: the whole folder when it is the data's own, else the "db*" entries beside
// the program.
QStringList guardados(const QString &dados, bool pastaPropria)
{
    QStringList raizes;
    if (pastaPropria) {
        raizes << dados;
    } else {
        for (const QFileInfo &e : QDir(dados).entryInfoList({QStringLiteral("db*")}, QDir::AllEntries | QDir::Hidden
                                                                                        | QDir::NoDotAndDotDot))
            raizes << e.absoluteFilePath();
    }
    QStringList todos;
    for (const QString &raiz : std::as_const(raizes)) {
        todos << raiz;
        QDirIterator it(raiz, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            todos << it.next();
    }
    todos.sort();
    return todos;
}

void escrever(const QString &caminho, const QByteArray &bytes, QFile::Permissions permissoes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QVERIFY(QFile::setPermissions(caminho, permissoes));
}

// Whether the account "nobody" can read the file's bytes (as root only; -1 when it cannot be tried).
int outraContaLe(const QString &caminho)
{
    if (::geteuid() != 0)
        return -1;
    QProcess p;
    p.start(QStringLiteral("runuser"), {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"),
                                        QStringLiteral("head"), QStringLiteral("-c"), QStringLiteral("16"), caminho});
    if (!p.waitForFinished(20000))
        return -1;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? 1 : 0;
}

const QFile::Permissions k644 = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
const QFile::Permissions k755 = k644 | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

} // namespace

class TestPastasPrivadas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        ::umask(022);
        Testes::limparDados();
        QFile::remove(marcaNoPrograma());
    }
    void cleanup()
    {
        Testes::limparDados();
        QFile::remove(marcaNoPrograma());
    }

    void tudoSoDoDono_data()
    {
        QTest::addColumn<bool>("pastaDoUsuario");
        QTest::addColumn<bool>("restosAntigos");
        QTest::newRow("beside the program, first start") << false << false;
        QTest::newRow("beside the program, readable files left") << false << true;
        QTest::newRow("user's folder, first start") << true << false;
        QTest::newRow("user's folder, readable files left") << true << true;
    }
    void tudoSoDoDono()
    {
        QFETCH(bool, pastaDoUsuario);
        QFETCH(bool, restosAntigos);
        std::unique_ptr<Testes::CasaTemporaria> casa;
        if (pastaDoUsuario) {
            casa = std::make_unique<Testes::CasaTemporaria>();
            QVERIFY(casa->valida());
            escrever(marcaNoPrograma(), "1", k644);
            // Reachable by any account, as a home folder may be: only the data folder's own modes keep it.
            for (QString p = casa->dados(); p.startsWith(QDir::tempPath() + QLatin1Char('/')); p = QFileInfo(p).absolutePath()) {
                QDir().mkpath(p);
                QVERIFY(QFile::setPermissions(p, k755));
            }
        }
        const QString dados = DbLocal::pastaDeDados();
        QCOMPARE(dados == Testes::pastaDoPrograma(), !pastaDoUsuario);
        if (restosAntigos) {
            // As an older version or another umask left them, with what other parts set down there.
            if (pastaDoUsuario) {
                QDir().mkpath(dados);
                QVERIFY(QFile::setPermissions(dados, k755));
            }
            QDir().mkpath(dados + QStringLiteral("/db"));
            QDir().mkpath(dados + QStringLiteral("/db-backup/semanal"));
            for (const QString &pasta : {QStringLiteral("/db"), QStringLiteral("/db-backup"), QStringLiteral("/db-backup/semanal")})
                QVERIFY(QFile::setPermissions(dados + pasta, k755));
            escrever(dados + QStringLiteral("/db-backup/db-01-09h00.db"), "copia", k644);
            escrever(dados + QStringLiteral("/db-backup/semanal/db-2026-W01.db"), "copia", k644);
            escrever(dados + QStringLiteral("/db/tarvela.db-wal.separado-2026-01-01"), "wal", k644);
            escrever(dados + QStringLiteral("/db/resposta-pendente.json"), "{}", k644);
            escrever(dados + QStringLiteral("/db-danificado-2026-01-01.db"), "x", k644);
        }
        QVERIFY(DbLocal::inicializar());
        QVERIFY(Testes::gravarConsulta(Testes::consultaDeTeste(QStringLiteral("Ana Privada"), QStringLiteral("52998224725"),
                                                               QStringLiteral("2026-01-02 10:00:00")))
                > 0);
        QVERIFY(DbLocal::backupDoDia());
        // The journal and shared-memory files are there (the connection is open, in WAL mode).
        QVERIFY(QFileInfo::exists(DbLocal::caminhoDb() + QStringLiteral("-wal")));
        QVERIFY(QFileInfo::exists(DbLocal::caminhoDb() + QStringLiteral("-shm")));

        const QStringList todos = guardados(dados, pastaDoUsuario);
        QVERIFY(todos.contains(DbLocal::caminhoDb()));
        QVERIFY(todos.size() >= (restosAntigos ? 11 : 6));
        QStringList errados;
        for (const QString &caminho : todos) {
            const QFileInfo info(caminho);
            const QString esperado = info.isDir() ? QStringLiteral("700") : QStringLiteral("600");
            if (modo(caminho) != esperado)
                errados << caminho + QStringLiteral(": ") + modo(caminho);
        }
        QVERIFY2(errados.isEmpty(), qPrintable(errados.join(QLatin1Char('\n'))));
        // Beside the program the program's own files keep their modes.
        if (!pastaDoUsuario)
            QCOMPARE(modo(QCoreApplication::applicationFilePath()).right(3), QStringLiteral("755"));

        // Another account: it may read a file left open beside the data (so the folders on the way are open to it),
        // but not the database.
        const QString controle = (pastaDoUsuario ? casa->dados() : Testes::pastaDoPrograma()) + QStringLiteral("/controle.txt");
        escrever(controle, "aberto", k644);
        const int leControle = outraContaLe(controle);
        QFile::remove(controle);
        if (leControle != 1)
            QSKIP("Sem como ver como outra conta aqui (não é root, ou a pasta de teste não é acessível a ela).");
        QCOMPARE(outraContaLe(DbLocal::caminhoDb()), 0);
        QCOMPARE(outraContaLe(DbLocal::caminhoDb() + QStringLiteral("-wal")), 0);
        const QStringList copias = QDir(DbLocal::pastaDeBackups()).entryList({QStringLiteral("db-*.db")}, QDir::Files);
        QVERIFY(!copias.isEmpty());
        QCOMPARE(outraContaLe(DbLocal::pastaDeBackups() + QLatin1Char('/') + copias.first()), 0);
    }

    // Symbolic links are neither changed nor followed: a link to a file elsewhere keeps that file as it was.
    void linksNaoSaoSeguidos()
    {
        QVERIFY(DbLocal::inicializar());
        const QString fora = Testes::pastaDoPrograma() + QStringLiteral("/fora-dos-dados.txt");
        escrever(fora, "fora", k644);
        QVERIFY(QFile::link(fora, DbLocal::pastaDeDados() + QStringLiteral("/db/atalho")));
        DbLocal::fecharDados();
        QCOMPARE(modo(fora), QStringLiteral("644"));
        QFile::remove(fora);
    }
};

QTEST_MAIN(TestPastasPrivadas)
#include "test_pastas_privadas.moc"
