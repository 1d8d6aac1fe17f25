/*
 * Tests the library's process-wide host configuration and the failed-attempt limiter. The first
 * slot depends on running before any configurar call, because the configuration is shared by the
 * whole process; later slots replace it. The limiter test swaps in a clock it controls through
 * usarRelogio and restores the real one at the end.
 */
#include "acesso.h"
#include "limite_tentativas.h"

#include <QTest>

// The access library's host description and the attempt limit shared by its password dialogs.
class TestAcesso : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs first: nothing has configured the library yet.
    void antesDeConfigurar()
    {
        // With nothing configured, the text is empty and every field and callback of the stored
        // product is unset.
        QCOMPARE(BrivelAcesso::oQueFicaAberto(), QString());
        const BrivelAcesso::Produto &p = BrivelAcesso::produto();
        QVERIFY(p.nome.isEmpty() && p.suporte.isEmpty() && p.origemDoEmail.isEmpty() && p.sessaoAberta.isEmpty()
                && p.avisoRedefinicao.isEmpty() && p.notaPosRedefinicao.isEmpty() && p.dicaEsqueci.isEmpty()
                && p.dicaFechar.isEmpty());
        QVERIFY(!p.loginAtual && !p.verificarCredenciais && !p.definirCredenciais && !p.tokenApi && !p.podeRedefinir
                && !p.requisitar && !p.minutosBloqueio && !p.bloqueioAtivo && !p.aoBloquear);
    }

    void oQueFicaAberto_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("sessao");
        QTest::addColumn<QString>("esperado");
        // The session text wins when it is set; otherwise the host's name is used, and with
        // neither the result is empty.
        QTest::newRow("so o nome") << "Tarvela" << "" << "Tarvela";
        QTest::newRow("sessao propria") << "Tarvela" << "o caixa" << "o caixa";
        QTest::newRow("nada") << "" << "" << "";
    }
    void oQueFicaAberto()
    {
        QFETCH(QString, nome);
        QFETCH(QString, sessao);
        QFETCH(QString, esperado);
        BrivelAcesso::Produto p;
        p.nome = nome;
        p.sessaoAberta = sessao;
        BrivelAcesso::configurar(p);
        QCOMPARE(BrivelAcesso::oQueFicaAberto(), esperado);
    }

    // A second configuration replaces the first one field by field, empty callbacks included.
    void configurarDeNovo()
    {
        int chamadas = 0;
        BrivelAcesso::Produto p;
        p.nome = QStringLiteral("Primeiro");
        p.dicaFechar = QStringLiteral("dica");
        p.aoBloquear = [&chamadas] { ++chamadas; };
        p.minutosBloqueio = [] { return 7; };
        BrivelAcesso::configurar(p);
        QVERIFY(bool(BrivelAcesso::produto().aoBloquear));
        BrivelAcesso::produto().aoBloquear();
        QCOMPARE(chamadas, 1);
        // The stored copy is a copy: changing the argument afterwards changes nothing.
        p.nome = QStringLiteral("Mudado");
        QCOMPARE(BrivelAcesso::produto().nome, QStringLiteral("Primeiro"));

        BrivelAcesso::Produto segundo;
        segundo.nome = QStringLiteral("Segundo");
        segundo.minutosBloqueio = [] { return 3; };
        BrivelAcesso::configurar(segundo);
        const BrivelAcesso::Produto &guardado = BrivelAcesso::produto();
        QCOMPARE(guardado.nome, QStringLiteral("Segundo"));
        QVERIFY(guardado.dicaFechar.isEmpty());
        QVERIFY(!guardado.aoBloquear);
        QCOMPARE(guardado.minutosBloqueio(), 3);
    }

    void limiteDeTentativas()
    {
        QDateTime agora = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 0), Qt::UTC);
        // The clock lambda captures agora by reference, so each later change to agora moves the
        // limiter's time.
        BrivelAcesso::LimiteTentativas::usarRelogio([&agora] { return agora; });
        BrivelAcesso::LimiteTentativas limite;
        QCOMPARE(limite.segundosRestantes(), 0);
        // Four failures start no wait; the fifth starts a 30-second one.
        for (int i = 1; i <= 4; ++i)
            QVERIFY(!limite.falhou());
        QCOMPARE(limite.segundosRestantes(), 0);
        QVERIFY(limite.falhou());
        QCOMPARE(limite.falhas(), 5);
        QCOMPARE(limite.segundosRestantes(), 30);
        agora = agora.addMSecs(12400);
        // Rounded up: 17.6 s left reads 18.
        QCOMPARE(limite.segundosRestantes(), 18);
        // A further 17.599 s leaves 1 ms, which still reads as one second; one more ms brings the
        // total to exactly 30 s and gives 0.
        agora = agora.addMSecs(17599);
        QCOMPARE(limite.segundosRestantes(), 1);
        agora = agora.addMSecs(1);
        QCOMPARE(limite.segundosRestantes(), 0);
        // The count goes on across the wait: the tenth failure waits again, not the sixth.
        for (int i = 6; i <= 9; ++i)
            QVERIFY(!limite.falhou());
        QVERIFY(limite.falhou());
        QCOMPARE(limite.segundosRestantes(), 30);
        // The wait never grows.
        agora = agora.addSecs(31);
        for (int i = 11; i <= 14; ++i)
            QVERIFY(!limite.falhou());
        QVERIFY(limite.falhou());
        QCOMPARE(limite.segundosRestantes(), 30);
        agora = agora.addSecs(30);
        // A success clears the count, so the wait comes again on the fifth new failure.
        limite.acertou();
        QCOMPARE(limite.falhas(), 0);
        for (int i = 1; i <= 4; ++i)
            QVERIFY(!limite.falhou());
        QVERIFY(limite.falhou());

        // nullptr restores the real clock; agora() must then be within 5 s of the system's UTC
        // time.
        BrivelAcesso::LimiteTentativas::usarRelogio(nullptr);
        const QDateTime real = BrivelAcesso::LimiteTentativas::agora();
        QVERIFY(qAbs(real.msecsTo(QDateTime::currentDateTimeUtc())) < 5000);
    }
};

QTEST_MAIN(TestAcesso)
#include "test_acesso.moc"
