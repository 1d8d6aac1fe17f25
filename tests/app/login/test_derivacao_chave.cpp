/*
 * Checks DerivacaoChave's PBKDF2-HMAC-SHA-256 three ways: the engine motor() reports for the
 * build, a match of both pbkdf2Sha256 and the Qt-based pbkdf2Sha256Qt with fixed 64-byte expected
 * outputs, and byte-for-byte agreement between the two on edge cases and seeded random inputs.
 * Each table-driven slot reads its rows with QFETCH from the matching _data slot. A last table
 * checks that a count or size of zero or below makes both functions return an empty array.
 */
#include "login/derivacao_chave.h"

#include <QRandomGenerator>
#include <QTest>

// The program's PBKDF2-HMAC-SHA-256 against published vectors and against Qt's own derivation.
class TestDerivacaoChave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void motorDaPlataforma()
    {
#if defined(Q_OS_WIN)
        // Only one branch is compiled: Windows first, then builds that define TARVELA_COM_OPENSSL,
        // and otherwise the Qt fallback.
        QCOMPARE(DerivacaoChave::motor(), QStringLiteral("cng"));
#elif defined(TARVELA_COM_OPENSSL)
        QCOMPARE(DerivacaoChave::motor(), QStringLiteral("openssl"));
#else
        QCOMPARE(DerivacaoChave::motor(), QStringLiteral("qt"));
#endif
    }

    // RFC 7914, section 11.
    void vetoresPublicados_data()
    {
        QTest::addColumn<QByteArray>("senha");
        QTest::addColumn<QByteArray>("sal");
        QTest::addColumn<int>("iteracoes");
        QTest::addColumn<QByteArray>("esperada");
        QTest::newRow("passwd/salt/1") << QByteArray("passwd") << QByteArray("salt") << 1
                                       << QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
                                                              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
        QTest::newRow("Password/NaCl/80000")
            << QByteArray("Password") << QByteArray("NaCl") << 80000
            << QByteArray::fromHex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
                                   "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d");
    }
    void vetoresPublicados()
    {
        QFETCH(QByteArray, senha);
        QFETCH(QByteArray, sal);
        QFETCH(int, iteracoes);
        QFETCH(QByteArray, esperada);
        // Guards the table itself: each expected value must be 64 bytes, the length requested
        // below.
        QCOMPARE(esperada.size(), 64);
        // Comparing hex strings makes a mismatch print as readable text.
        QCOMPARE(DerivacaoChave::pbkdf2Sha256(senha, sal, iteracoes, 64).toHex(), esperada.toHex());
        QCOMPARE(DerivacaoChave::pbkdf2Sha256Qt(senha, sal, iteracoes, 64).toHex(), esperada.toHex());
        // A shorter key is the start of the longer one (the program stores 32 bytes).
        QCOMPARE(DerivacaoChave::pbkdf2Sha256(senha, sal, iteracoes, 32).toHex(), esperada.left(32).toHex());
    }

    // Whatever the password, salt, count and size, the fast path gives Qt's bytes.
    void igualAoDoQt_data()
    {
        QTest::addColumn<QByteArray>("senha");
        QTest::addColumn<QByteArray>("sal");
        QTest::addColumn<int>("iteracoes");
        QTest::addColumn<int>("tamanho");
        QTest::newRow("senha vazia") << QByteArray() << QByteArray("sal") << 10 << 32;
        QTest::newRow("sal vazio") << QByteArray("abc") << QByteArray() << 10 << 32;
        QTest::newRow("acentos em utf-8") << QStringLiteral("çãé ñ 😀").toUtf8() << QByteArray(16, '\x01') << 100 << 32;
        // The length arguments keep the embedded zero bytes, which a plain C-string constructor
        // would stop at.
        QTest::newRow("bytes nulos") << QByteArray("a\0b\0c", 5) << QByteArray("\0\0\0", 3) << 3 << 32;
        QTest::newRow("um byte") << QByteArray("x") << QByteArray("y") << 1 << 1;
        // 33 bytes needs two 32-byte SHA-256 blocks, and only the first byte of the second block
        // is kept.
        QTest::newRow("33 bytes, dois blocos") << QByteArray("senha") << QByteArray("sal") << 50 << 33;
        // 200 bytes exceeds HMAC-SHA-256's 64-byte block, so HMAC hashes the key before use.
        QTest::newRow("senha maior que o bloco do hmac") << QByteArray(200, 'k') << QByteArray(16, 's') << 20 << 32;
        QTest::newRow("contagem do programa") << QByteArray("1234") << QByteArray::fromHex("00112233445566778899aabbccddeeff")
                                              << 210000 << 32;
        // A fixed seed gives the same random rows on every run, so a failing row can be rerun by
        // its name.
        QRandomGenerator gerador(20240305);
        for (int i = 0; i < 12; ++i) {
            // bounded's upper limit is exclusive, so passwords are 0 to 79 bytes and salts 0 to
            // 39. The uninitialized bytes are all overwritten by the loops below.
            QByteArray senha(gerador.bounded(0, 80), Qt::Uninitialized);
            QByteArray sal(gerador.bounded(0, 40), Qt::Uninitialized);
            for (char &c : senha)
                c = char(gerador.bounded(256));
            for (char &c : sal)
                c = char(gerador.bounded(256));
            // Counts range from 1 to 1999 and sizes from 1 to 99.
            QTest::addRow("aleatorio %d", i) << senha << sal << gerador.bounded(1, 2000) << gerador.bounded(1, 100);
        }
    }
    void igualAoDoQt()
    {
        QFETCH(QByteArray, senha);
        QFETCH(QByteArray, sal);
        QFETCH(int, iteracoes);
        QFETCH(int, tamanho);
        const QByteArray chave = DerivacaoChave::pbkdf2Sha256(senha, sal, iteracoes, tamanho);
        // The size is checked separately, because two equal but short hex strings would still pass
        // the next comparison.
        QCOMPARE(chave.size(), tamanho);
        QCOMPARE(chave.toHex(), DerivacaoChave::pbkdf2Sha256Qt(senha, sal, iteracoes, tamanho).toHex());
    }

    void parametrosInvalidos_data()
    {
        QTest::addColumn<int>("iteracoes");
        QTest::addColumn<int>("tamanho");
        QTest::newRow("contagem zero") << 0 << 32;
        QTest::newRow("contagem negativa") << -5 << 32;
        QTest::newRow("tamanho zero") << 10 << 0;
        QTest::newRow("tamanho negativo") << 10 << -1;
    }
    void parametrosInvalidos()
    {
        QFETCH(int, iteracoes);
        QFETCH(int, tamanho);
        // The string literals convert to QByteArray, and each invalid pair must give an empty
        // result from both functions.
        QVERIFY(DerivacaoChave::pbkdf2Sha256("senha", "sal", iteracoes, tamanho).isEmpty());
        QVERIFY(DerivacaoChave::pbkdf2Sha256Qt("senha", "sal", iteracoes, tamanho).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDerivacaoChave)
#include "test_derivacao_chave.moc"
