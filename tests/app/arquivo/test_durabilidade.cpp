// Kill-during-write durability: a child process (this same program) records consultations, or
// makes the daily backup over and over, and is killed with SIGKILL at a random moment. After every
// kill the database must pass integrity_check, every consultation whose id the child reported must
// be there with its raw answer byte for byte, and the day must still have a readable backup.
//
// The suite runs 20 kills of each kind; TARVELA_MORTES=200 (scripts/durabilidade.sh) runs the long one.
#include "formato/resposta_guardada.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "pasta_programa.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using ConsultaCredito::Consulta;

namespace {

// The same consultation and answer from the same seed, in the child and in the parent.
Consulta consultaDe(quint32 semente)
{
    Consulta c;
    c.nome = QStringLiteral("Cliente %1").arg(semente);
    c.documento = QStringLiteral("%1").arg(semente % 100000000000ull, 11, 10, QLatin1Char('0'));
    c.tipo = QStringLiteral("F");
    c.produto = QStringLiteral("127");
    c.ambiente = QStringLiteral("producao");
    c.protocolo = QStringLiteral("P-%1").arg(semente);
    c.restricao = semente % 2;
    c.consultadoEm = QStringLiteral("2024-03-05 14:07:00");
    return c;
}

QByteArray respostaDe(quint32 semente)
{
    QRandomGenerator gerador(semente);
    // Mostly small answers, now and then a big one that keeps the write busy for longer.
    const int tamanho = gerador.bounded(16) == 0 ? 256 * 1024 + gerador.bounded(1024) : gerador.bounded(16 * 1024);
    QByteArray r(tamanho, Qt::Uninitialized);
    for (int i = 0; i < tamanho; ++i)
        r[i] = char(gerador.bounded(256));
    return r;
}

// One line to the parent, in a single write so that a kill never leaves half of it.
void avisar(const QByteArray &linha)
{
#ifdef Q_OS_UNIX
    const QByteArray l = linha + '\n';
    if (::write(1, l.constData(), size_t(l.size())) < 0)
        std::_Exit(4);
#else
    std::fputs((linha + '\n').constData(), stdout);
    std::fflush(stdout);
#endif
}

// The child: records (or backs up) until it is killed.
int filho(const QString &tarefa, quint32 base)
{
    QString erro;
    if (!DbLocal::inicializar(&erro)) {
        std::fprintf(stderr, "inicializar: %s\n", qPrintable(erro));
        return 3;
    }
    for (quint32 i = 0;; ++i) {
        if (tarefa == QLatin1String("gravar")) {
            const quint32 semente = base + i;
            const qint64 id = Consultas::gravar(consultaDe(semente), respostaDe(semente), &erro);
            if (id <= 0) {
                std::fprintf(stderr, "gravar: %s\n", qPrintable(erro));
                return 3;
            }
            avisar("g " + QByteArray::number(id) + ' ' + QByteArray::number(semente));
        } else {
            if (!DbLocal::backupDoDia(&erro)) {
                std::fprintf(stderr, "backup: %s\n", qPrintable(erro));
                return 3;
            }
            avisar("b");
        }
    }
}

int mortes()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("TARVELA_MORTES", &ok);
    return ok && n > 0 ? n : 20;
}

// A connection of the parent's own, opened for one check and closed again.
class Conferencia
{
public:
    explicit Conferencia(const QString &arquivo)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome());
        db.setDatabaseName(arquivo);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        aberto_ = db.open();
    }
    ~Conferencia() { QSqlDatabase::removeDatabase(nome()); }
    bool aberto() const { return aberto_; }
    QSqlDatabase db() const { return QSqlDatabase::database(nome(), false); }

    QString integridade() const
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next())
            return QStringLiteral("(falhou: %1)").arg(q.lastError().text());
        return q.value(0).toString();
    }
    qint64 linhas() const
    {
        QSqlQuery q(db());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM consultas")) && q.next() ? q.value(0).toLongLong() : -1;
    }

private:
    static QString nome() { return QStringLiteral("conferencia"); }
    bool aberto_ = false;
};

// Starts the child, kills it with SIGKILL after `atrasoMs`, and returns what it printed.
QByteArray rodarEMatar(const QString &tarefa, quint32 base, int atrasoMs, bool *terminouSozinho)
{
    QProcess processo;
    processo.setProgram(QCoreApplication::applicationFilePath());
    processo.setArguments({QStringLiteral("--filho"), tarefa, QString::number(base)});
    processo.setProcessChannelMode(QProcess::SeparateChannels);
    processo.start();
    if (!processo.waitForStarted())
        return QByteArray();
    QThread::msleep(ulong(atrasoMs));
    *terminouSozinho = processo.state() != QProcess::Running;
    processo.kill();
    processo.waitForFinished();
    if (*terminouSozinho)
        qWarning("o filho terminou sozinho: %s", processo.readAllStandardError().constData());
    return processo.readAllStandardOutput();
}

} // namespace

class TestDurabilidade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Testes::limparDados(); }
    void cleanupTestCase() { Testes::limparDados(); }

    void gravarEMatar()
    {
        QVERIFY(DbLocal::inicializar());
        const QString arquivo = DbLocal::caminhoDb();
        Testes::fecharBanco();

        QHash<qint64, quint32> gravadas;          // id -> seed, as the child reported
        QHash<qint64, QByteArray> colunas;         // id -> the stored text its answer must have
        QStringList falhas;
        const int n = mortes();
        QElapsedTimer relogio;
        relogio.start();
        for (int rodada = 0; rodada < n; ++rodada) {
            bool sozinho = false;
            const int atraso = QRandomGenerator::global()->bounded(400);
            const QByteArray saida = rodarEMatar(QStringLiteral("gravar"), quint32(rodada) * 1000000u, atraso, &sozinho);
            QVERIFY(!sozinho);
            for (const QByteArray &linha : saida.split('\n')) {
                const QList<QByteArray> partes = linha.split(' ');
                if (partes.size() == 3 && partes.at(0) == "g")
                    gravadas.insert(partes.at(1).toLongLong(), partes.at(2).toUInt());
            }

            Conferencia c(arquivo);
            QVERIFY(c.aberto());
            const QString integridade = c.integridade();
            if (integridade != QLatin1String("ok"))
                falhas << QStringLiteral("rodada %1 (%2 ms): integrity_check %3").arg(rodada).arg(atraso).arg(integridade);
            QSqlQuery q(c.db());
            // As bytes: no conversion of every stored answer at every round.
            q.prepare(QStringLiteral("SELECT nome, protocolo, CAST(resposta_gz_b64 AS BLOB) FROM consultas WHERE id = ?"));
            for (auto it = gravadas.cbegin(); it != gravadas.cend(); ++it) {
                q.addBindValue(it.key());
                const Consulta esperada = consultaDe(it.value());
                if (!q.exec() || !q.next()) {
                    falhas << QStringLiteral("rodada %1: a consulta %2 sumiu").arg(rodada).arg(it.key());
                    continue;
                }
                const QByteArray coluna = q.value(2).toByteArray();
                if (!colunas.contains(it.key())) {
                    // First sight: the answer itself, byte for byte; afterwards the stored text must not change.
                    if (RespostaGuardada::decodificar(QString::fromLatin1(coluna)) != respostaDe(it.value()))
                        falhas << QStringLiteral("rodada %1: resposta da consulta %2 diferente").arg(rodada).arg(it.key());
                    colunas.insert(it.key(), coluna);
                } else if (coluna != colunas.value(it.key())) {
                    falhas << QStringLiteral("rodada %1: resposta da consulta %2 mudou").arg(rodada).arg(it.key());
                }
                if (q.value(0).toString() != esperada.nome || q.value(1).toString() != esperada.protocolo)
                    falhas << QStringLiteral("rodada %1: campos da consulta %2 diferentes").arg(rodada).arg(it.key());
            }
        }
        qInfo("gravar: %d mortes, %lld consultas confirmadas e conferidas, %lld ms", n, qint64(gravadas.size()),
              qint64(relogio.elapsed()));
        QVERIFY2(falhas.isEmpty(), qPrintable(falhas.mid(0, 20).join(QLatin1Char('\n'))));
        // Rounds long enough to record something, or nothing was really tested.
        QVERIFY(gravadas.size() >= n);
    }

    void backupMatandoNoMeio()
    {
        QVERIFY(DbLocal::inicializar());
        // Big enough for VACUUM INTO to take a while: about 3 MB that does not compress.
        for (quint32 i = 0; i < 200; ++i)
            QVERIFY(Consultas::gravar(consultaDe(i), respostaDe(i * 16)) > 0);
        QString erro;
        QVERIFY2(DbLocal::backupDoDia(&erro), qPrintable(erro));
        Testes::fecharBanco();

        QStringList falhas;
        int rodadasRuins = 0;
        int backupsFeitos = 0;
        const int n = mortes();
        QElapsedTimer relogio;
        relogio.start();
        for (int rodada = 0; rodada < n; ++rodada) {
            bool sozinho = false;
            const int atraso = QRandomGenerator::global()->bounded(400);
            backupsFeitos += int(rodarEMatar(QStringLiteral("backup"), 0, atraso, &sozinho).count("b\n"));
            QVERIFY(!sozinho);

            // Whatever the moment, the day keeps a backup, and every backup of the day is whole.
            const QString prefixo = QStringLiteral("db-") + QDate::currentDate().toString(QStringLiteral("dd")) + QLatin1Char('-');
            const QStringList doDia = QDir(DbLocal::pastaDeBackups()).entryList({prefixo + QStringLiteral("*.db")}, QDir::Files);
            const qsizetype antes = falhas.size();
            if (doDia.isEmpty())
                falhas << QStringLiteral("rodada %1 (%2 ms): nenhum backup do dia").arg(rodada).arg(atraso);
            for (const QString &nome : doDia) {
                Conferencia c(QDir(DbLocal::pastaDeBackups()).filePath(nome));
                const QString integridade = c.aberto() ? c.integridade() : QStringLiteral("não abriu");
                if (integridade != QLatin1String("ok") || c.linhas() != 200)
                    falhas << QStringLiteral("rodada %1 (%2 ms): %3 ilegível: %4").arg(rodada).arg(atraso).arg(nome, integridade);
            }
            rodadasRuins += falhas.size() > antes;
        }
        qInfo("backup: %d mortes, %d backups completos antes delas, %lld ms", n, backupsFeitos, qint64(relogio.elapsed()));
        QVERIFY2(falhas.isEmpty(), qPrintable(QStringLiteral("%1 de %2 rodadas falharam:\n").arg(rodadasRuins).arg(n)
                                              + falhas.mid(0, 20).join(QLatin1Char('\n'))));
        QVERIFY(backupsFeitos > 0);

        // The next backup clears what the killed ones left under temporary names.
        QVERIFY(DbLocal::inicializar());
        QVERIFY2(DbLocal::backupDoDia(&erro), qPrintable(erro));
        QCOMPARE(QDir(DbLocal::pastaDeBackups()).entryList({QStringLiteral(".novo-*")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--filho") == 0) {
        QCoreApplication app(argc, argv);
        return filho(QString::fromLatin1(argv[2]), QByteArray(argv[3]).toUInt());
    }
    QCoreApplication app(argc, argv);
    TestDurabilidade teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "test_durabilidade.moc"
