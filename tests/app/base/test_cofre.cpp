#include "base/cofre.h"
#include "cofre_de_teste.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTest>
#include <QUuid>

using Cofre::Resultado;

class TestCofre : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        Cofre::usarArmazemDoSistema();
        Cofre::definirTempoLimite(10000);
    }

    // Each of the store's error codes has Portuguese words of our own; none is empty or the store's English.
    void textosDosErros()
    {
        QVERIFY(Cofre::textoDoErro(0).isEmpty());
        QSet<QString> vistos;
        for (int codigo = 1; codigo <= 7; ++codigo) {
            const QString texto = Cofre::textoDoErro(codigo);
            QVERIFY2(!texto.isEmpty() && (texto.startsWith(QStringLiteral("O cofre de senhas")) || texto.startsWith(QStringLiteral("Não há"))),
                     qPrintable(texto));
            QVERIFY(!texto.contains(QStringLiteral("rror")) && !texto.contains(QStringLiteral("nknown")));
            vistos << texto;
        }
        QVERIFY(vistos.size() >= 6);
        QVERIFY(!Cofre::textoDoErro(99).isEmpty());
    }

    // Through the calls every caller uses, with a store put in place by code.
    void guardarLerApagar()
    {
        Testes::CofreDeTeste cofre;
        QString lido;
        QString erro;
        QCOMPARE(Cofre::ler(QStringLiteral("x"), &lido, &erro), Resultado::NaoEncontrado);
        QCOMPARE(Cofre::guardar(QStringLiteral("x"), QStringLiteral("s3nh@ 'com' \\ aspas"), &erro), Resultado::Ok);
        QCOMPARE(Cofre::guardar(QStringLiteral("y"), QStringLiteral("outra"), &erro), Resultado::Ok);
        QCOMPARE(Cofre::ler(QStringLiteral("x"), &lido, &erro), Resultado::Ok);
        QCOMPARE(lido, QStringLiteral("s3nh@ 'com' \\ aspas"));
        QCOMPARE(Cofre::guardar(QStringLiteral("x"), QStringLiteral("trocada"), &erro), Resultado::Ok);
        QCOMPARE(Cofre::ler(QStringLiteral("x"), &lido, &erro), Resultado::Ok);
        QCOMPARE(lido, QStringLiteral("trocada"));
        QCOMPARE(Cofre::apagar(QStringLiteral("x"), &erro), Resultado::Ok);
        QCOMPARE(Cofre::ler(QStringLiteral("x"), &lido, &erro), Resultado::NaoEncontrado);
        QCOMPARE(Cofre::apagar(QStringLiteral("x"), &erro), Resultado::NaoEncontrado);
        // Names are kept apart.
        QCOMPARE(Cofre::ler(QStringLiteral("y"), &lido, &erro), Resultado::Ok);
        QCOMPARE(lido, QStringLiteral("outra"));
    }

    // A computer without a store: every call says so, with a text for the user, and keeps nothing.
    void semCofre_data()
    {
        QTest::addColumn<bool>("algumArmazem");
        QTest::newRow("store that is not there") << true;
        QTest::newRow("no store at all") << false;
    }
    void semCofre()
    {
        QFETCH(bool, algumArmazem);
        Testes::CofreDeTeste cofre(false);
        if (!algumArmazem)
            Cofre::usarArmazem(Cofre::Armazem());
        QString erro;
        QString lido = QStringLiteral("intacto");
        QCOMPARE(Cofre::guardar(QStringLiteral("x"), QStringLiteral("segredo"), &erro), Resultado::SemCofre);
        QVERIFY(!erro.isEmpty());
        QVERIFY(!erro.contains(QStringLiteral("segredo")));
        erro.clear();
        QCOMPARE(Cofre::ler(QStringLiteral("x"), &lido, &erro), Resultado::SemCofre);
        QVERIFY(!erro.isEmpty());
        QCOMPARE(lido, QStringLiteral("intacto"));
        QCOMPARE(Cofre::apagar(QStringLiteral("x"), nullptr), Resultado::SemCofre);
        QVERIFY(!cofre.tem(QStringLiteral("x")));
    }

    // The system's store through QtKeychain. Where a desktop keyring runs, the secret goes and comes back;
    // where none runs (servers, CI), each call ends in time with SemCofre and a reason. Either way the call
    // answers its caller synchronously.
    void doSistema()
    {
        Cofre::definirTempoLimite(5000);
        Cofre::usarArmazem(Cofre::armazemDoSistema(QStringLiteral("TarvelaTeste")));
        const QString nome = QStringLiteral("teste-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QElapsedTimer relogio;
        relogio.start();
        QString erro;
        const Resultado guardado = Cofre::guardar(nome, QStringLiteral("segredo de teste"), &erro);
        QVERIFY(relogio.elapsed() < 7000);
        QString lido;
        if (guardado == Resultado::Ok) {
            QCOMPARE(Cofre::ler(nome, &lido, &erro), Resultado::Ok);
            QCOMPARE(lido, QStringLiteral("segredo de teste"));
            QCOMPARE(Cofre::apagar(nome, &erro), Resultado::Ok);
            QCOMPARE(Cofre::ler(nome, &lido, &erro), Resultado::NaoEncontrado);
        } else {
            QCOMPARE(guardado, Resultado::SemCofre);
            QVERIFY2(erro.startsWith(QStringLiteral("O cofre de senhas do sistema")), qPrintable(erro));
            erro.clear();
            const Resultado lidoDoCofre = Cofre::ler(nome, &lido, &erro);
            QVERIFY(lidoDoCofre == Resultado::SemCofre || lidoDoCofre == Resultado::NaoEncontrado);
            QVERIFY(lido.isEmpty());
            QVERIFY(!erro.isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(TestCofre)
#include "test_cofre.moc"
