/*
 * Tests TrocaArquivo, which flushes a finished file with descarregar and then puts it in place of
 * a destination with substituir. A successful swap leaves the new bytes under the destination name
 * and the temporary name gone, whether or not a destination existed before. A missing source or a
 * folder at the destination makes the calls fail and leaves destination, source and folder as they
 * were.
 */
#include "pasta_programa.h"
#include "base/troca_arquivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// False unless the file opens and every byte is written, so a short write fails the caller's
// QVERIFY.
bool escrever(const QString &caminho, const QByteArray &dados)
{
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(dados) == dados.size();
}

// A missing file reads as the (ausente) marker, so a comparison shows its absence rather than an
// empty array.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
}

} // namespace

class TestTrocaArquivo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { Testes::limparDados(); }

    void substituiOAnterior_data()
    {
        QTest::addColumn<bool>("haviaDestino");
        QTest::newRow("sobre um arquivo") << true;
        QTest::newRow("sem arquivo no lugar") << false;
    }
    void substituiOAnterior()
    {
        QFETCH(bool, haviaDestino);
        QTemporaryDir pasta;
        const QString novo = pasta.filePath(".novo.tmp");
        const QString destino = pasta.filePath("db-07-18h42.db");
        QVERIFY(escrever(novo, "novo conteúdo"));
        if (haviaDestino)
            QVERIFY(escrever(destino, "antigo"));
        QVERIFY(TrocaArquivo::descarregar(novo));
        QVERIFY(TrocaArquivo::substituir(novo, destino));
        QCOMPARE(ler(destino), QByteArray("novo conteúdo"));
        QVERIFY(!QFile::exists(novo));
    }

    void falhaDeixaTudoComoEstava()
    {
        QTemporaryDir pasta;
        const QString destino = pasta.filePath("db-07-18h42.db");
        QVERIFY(escrever(destino, "antigo"));
        QVERIFY(!TrocaArquivo::descarregar(pasta.filePath("nao-existe")));
        QVERIFY(!TrocaArquivo::substituir(pasta.filePath("nao-existe"), destino));
        QCOMPARE(ler(destino), QByteArray("antigo"));
        // A folder in the way is not replaced by a file.
        QVERIFY(QDir(pasta.path()).mkdir("pasta"));
        const QString novo = pasta.filePath("novo");
        QVERIFY(escrever(novo, "x"));
        QVERIFY(!TrocaArquivo::substituir(novo, pasta.filePath("pasta")));
        QCOMPARE(ler(novo), QByteArray("x"));
        QVERIFY(QFileInfo(pasta.filePath("pasta")).isDir());
    }
};

QTEST_GUILESS_MAIN(TestTrocaArquivo)
#include "test_troca_arquivo.moc"
