// Putting in place a new updater left by an update, in a temporary program folder.
#include "botao_versao_nova.h"
#include "instalador.h"
#include "pasta_programa.h"
#include "versao_tempos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace I = BrivelVersao::Instalador;
using Troca = BrivelVersao::Instalador::Troca;

// Declares Troca as a meta-type, so it can be held in a QVariant.
Q_DECLARE_METATYPE(BrivelVersao::Instalador::Troca)

namespace {

// The exact log lines trocarEm writes for a failed move aside, a failed copy and a finished swap;
// tests expect them through ignoreMessage.
const char kGuardar[] = "[instalador] não consegui guardar o atual; tento na próxima abertura";
const char kCopiar[] = "[instalador] não consegui copiar o novo; volto o anterior";
const char kTrocado[] = "[instalador] instalador trocado pelo que veio na atualização";

// Creates the file's folders first; true only when every byte was written.
bool gravar(const QString &caminho, const QByteArray &conteudo)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size();
}

// A file that cannot be opened reads as "(ausente)", so a missing file fails comparisons with a
// readable value.
QByteArray ler(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
}

} // namespace

class TestInstalador : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // A fresh temporary program folder for each test.
    QString pasta_;

private Q_SLOTS:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        pasta_ = dir_->path();
    }
    void cleanup()
    {
        // Restores the real timings after botaoTrocaAoSerCriado changed them.
        BrivelVersao::usarTemposReais();
        dir_.reset();
        // botaoTrocaAoSerCriado works in the real program folder, so its new-updater folder and
        // its updater folder are removed here.
        QDir(I::pastaNova(Testes::pastaDoPrograma())).removeRecursively();
        QDir(Testes::pastaDoPrograma() + QStringLiteral("/instalador")).removeRecursively();
    }

    void semNovoNadaMuda()
    {
        QVERIFY(gravar(I::atualizador(pasta_), "atual"));
        // Any warning that mentions instalador fails the test: with nothing new, the swap stays
        // silent.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("instalador")));
        QCOMPARE(I::trocarEm(pasta_), Troca::Nada);
        QCOMPARE(ler(I::atualizador(pasta_)), QByteArray("atual"));
        // No swap, so no previous copy is made.
        QVERIFY(!QFileInfo::exists(I::anterior(pasta_)));
    }

    void novoVazioFicaComoEsta()
    {
        QVERIFY(gravar(I::atualizador(pasta_), "atual"));
        // An empty new file is neither installed nor removed.
        QVERIFY(gravar(I::novo(pasta_), ""));
        QCOMPARE(I::trocarEm(pasta_), Troca::Nada);
        QVERIFY(QFileInfo::exists(I::novo(pasta_)));
        QCOMPARE(ler(I::atualizador(pasta_)), QByteArray("atual"));
    }

    void novoQueEPastaFicaComoEsta()
    {
        // A folder in the new file's place is ignored too, and no updater folder gets created.
        QVERIFY(QDir().mkpath(I::novo(pasta_)));
        QCOMPARE(I::trocarEm(pasta_), Troca::Nada);
        QVERIFY(QFileInfo(I::novo(pasta_)).isDir());
        QVERIFY(!QFileInfo::exists(pasta_ + QStringLiteral("/instalador")));
    }

    void novoIgualSoApagaAPastaNova()
    {
        QVERIFY(gravar(I::atualizador(pasta_), "versao 7"));
        QVERIFY(gravar(I::anterior(pasta_), "versao 6"));
        QVERIFY(gravar(I::novo(pasta_), "versao 7"));
        // The extra file shows the whole new-updater folder is deleted, not only the new file.
        QVERIFY(gravar(I::pastaNova(pasta_) + QStringLiteral("/leia-me.txt"), "x"));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("instalador")));
        // Same bytes: the current one stays, the previous copy is kept, and only the new folder
        // goes.
        QCOMPARE(I::trocarEm(pasta_), Troca::Igual);
        QVERIFY(!QFileInfo::exists(I::pastaNova(pasta_)));
        QCOMPARE(ler(I::atualizador(pasta_)), QByteArray("versao 7"));
        QCOMPARE(ler(I::anterior(pasta_)), QByteArray("versao 6"));
    }

    void mesmoTamanhoOutroConteudoTroca()
    {
        QVERIFY(gravar(I::atualizador(pasta_), "versao 7"));
        // Same length with different bytes, so the comparison goes by content, not by size.
        QVERIFY(gravar(I::novo(pasta_), "versao 8"));
        QTest::ignoreMessage(QtInfoMsg, kTrocado);
        QCOMPARE(I::trocarEm(pasta_), Troca::Trocada);
        QCOMPARE(ler(I::atualizador(pasta_)), QByteArray("versao 8"));
        QCOMPARE(ler(I::anterior(pasta_)), QByteArray("versao 7"));
        QVERIFY(!QFileInfo::exists(I::pastaNova(pasta_)));
    }

    void trocaGuardaOAnteriorEDaPermissoes()
    {
        QVERIFY(gravar(I::atualizador(pasta_), "velho"));
        QVERIFY(gravar(I::anterior(pasta_), "mais velho ainda"));
        QVERIFY(gravar(I::novo(pasta_), "novo e maior"));
        // Owner read/write and group read only, so the permissions checked below cannot come from
        // the source file.
        QVERIFY(QFile::setPermissions(I::novo(pasta_), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QTest::ignoreMessage(QtInfoMsg, kTrocado);
        QCOMPARE(I::trocarEm(pasta_), Troca::Trocada);
        QCOMPARE(ler(I::atualizador(pasta_)), QByteArray("novo e maior"));
        QCOMPARE(ler(I::anterior(pasta_)), QByteArray("velho"));
        QVERIFY(!QFileInfo::exists(I::pastaNova(pasta_)));
        const QFile::Permissions p = QFileInfo(I::atualizador(pasta_)).permissions();
        const QFile::Permissions esperadas = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                             | QFile::ExeGroup | QFile::ExeOther;
        // All nine read, write and execute bits are checked: owner rwx, group r-x, others --x,
        // with group write and other read/write off.
        QCOMPARE(p & (esperadas | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), esperadas);

        // Idempotent: once "instalador-novo" is gone, nothing happens.
        QCOMPARE(I::trocarEm(pasta_), Troca::Nada);
        QCOMPARE(ler(I::atualizador(pasta_)), QByteArray("novo e maior"));
    }

    void semAtualSoCopia()
    {
        QVERIFY(gravar(I::novo(pasta_), "primeiro"));
        // No current updater and no updater folder: the new one is copied in and no previous copy
        // is made.
        QVERIFY(!QFileInfo::exists(pasta_ + QStringLiteral("/instalador")));
        QTest::ignoreMessage(QtInfoMsg, kTrocado);
        QCOMPARE(I::trocarEm(pasta_), Troca::Trocada);
        QCOMPARE(ler(I::atualizador(pasta_)), QByteArray("primeiro"));
        QVERIFY(!QFileInfo::exists(I::anterior(pasta_)));
        QVERIFY(!QFileInfo::exists(I::pastaNova(pasta_)));
    }

    void atualQueNaoSaiDoLugarFica()
    {
        // The current one cannot be moved aside: the name it would take is held by a folder that
        // cannot be deleted as a file (permissions would not stop root, who runs CI).
        QVERIFY(gravar(I::atualizador(pasta_), "atual"));
        QVERIFY(gravar(I::anterior(pasta_) + QStringLiteral("/preso.txt"), "x"));
        QVERIFY(gravar(I::novo(pasta_), "novo"));
        // A failed move aside is a warning, and NaoGuardou leaves both files as they were.
        QTest::ignoreMessage(QtWarningMsg, kGuardar);
        QCOMPARE(I::trocarEm(pasta_), Troca::NaoGuardou);
        QCOMPARE(ler(I::atualizador(pasta_)), QByteArray("atual"));
        QCOMPARE(ler(I::novo(pasta_)), QByteArray("novo"));

        // Freed, the next start finishes the job.
        QVERIFY(QDir(I::anterior(pasta_)).removeRecursively());
        QTest::ignoreMessage(QtInfoMsg, kTrocado);
        QCOMPARE(I::trocarEm(pasta_), Troca::Trocada);
        QCOMPARE(ler(I::atualizador(pasta_)), QByteArray("novo"));
        QCOMPARE(ler(I::anterior(pasta_)), QByteArray("atual"));
    }

    void copiaSemPastaDoAtualizador()
    {
        // "instalador" is a plain file: the folder cannot be made and the copy fails.
        QVERIFY(gravar(pasta_ + QStringLiteral("/instalador"), "não é pasta"));
        QVERIFY(gravar(I::novo(pasta_), "novo"));
        QTest::ignoreMessage(QtWarningMsg, kCopiar);
        // The plain file named instalador stays untouched, and the new file stays for a later try.
        QCOMPARE(I::trocarEm(pasta_), Troca::NaoCopiou);
        QCOMPARE(ler(I::novo(pasta_)), QByteArray("novo"));
        QCOMPARE(ler(pasta_ + QStringLiteral("/instalador")), QByteArray("não é pasta"));
    }

    void botaoTrocaAoSerCriado()
    {
        // The button runs the swap in the real program folder before anything else.
        const QString pasta = Testes::pastaDoPrograma();
        // Written into the real program folder, which cleanup clears afterwards.
        QVERIFY(gravar(I::novo(pasta), "vindo da atualização"));
        // Long timings keep this button from checking on its own.
        BrivelVersao::usarTempos({3600000, 3600000, 20000});
        QNetworkAccessManager rede;
        // Expected before construction, since the constructor itself performs and logs the swap.
        QTest::ignoreMessage(QtInfoMsg, kTrocado);
        BrivelVersao::BotaoVersaoNova botao(&rede, {QStringLiteral("tarvela"), QStringLiteral("Tarvela"),
                                                    QStringLiteral("0.1.4")}, {});
        QCOMPARE(ler(I::atualizador(pasta)), QByteArray("vindo da atualização"));
        QVERIFY(!QFileInfo::exists(I::pastaNova(pasta)));
        // After the swap the button reports the installed updater as its path.
        QCOMPARE(BrivelVersao::VersaoNova::caminhoAtualizador(), I::atualizador(pasta));
    }
};

QTEST_MAIN(TestInstalador)
#include "test_instalador.moc"
