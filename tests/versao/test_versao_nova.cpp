// The new-version check against a fake download site on 127.0.0.1, and the button's schedule.
#include "com_site_falso.h"
#include "sem_site_real.h"
#include "botao_versao_nova.h"
#include "site_download_falso.h"
#include "versao_nova.h"
#include "versao_site.h"
#include "versao_tempos.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using BrivelVersao::BotaoVersaoNova;
using BrivelVersao::Programa;
using BrivelVersao::VersaoNova;
using Testes::RespostaFalsa;
using Testes::SiteDownloadFalso;

// Lets RespostaFalsa serve as a column in the data-driven test.
Q_DECLARE_METATYPE(Testes::RespostaFalsa)

namespace {

// 0.1.4 by default; 0.1.10 counts as newer, so versions compare by number, not as text.
Programa tarvela(const QString &versao = QStringLiteral("0.1.4"))
{
    return {QStringLiteral("tarvela"), QStringLiteral("Tarvela"), versao};
}

// The path the checker requests for tarvela, answered with each test's own response.
const QByteArray kCaminho = SiteDownloadFalso::caminhoDocumento(QStringLiteral("tarvela"));

RespostaFalsa redirecao(const QByteArray &destino)
{
    // The redirect's own body is a valid newer document: it must not count either.
    RespostaFalsa r = RespostaFalsa::json(302, Testes::documentoVersao("tarvela", "0.9"));
    // A followed redirect would show up as a second request for the destination path.
    r.cabecalhos << qMakePair(QByteArray("Location"), destino);
    return r;
}

} // namespace

class TestVersaoNova : public QObject
{
    Q_OBJECT

    std::unique_ptr<Testes::ComSiteFalso> site_;
    QNetworkAccessManager rede_;

private Q_SLOTS:
    void init()
    {
        // No button of these tests checks on its own unless the test says so.
        site_ = std::make_unique<Testes::ComSiteFalso>(BrivelVersao::Tempos{3600000, 3600000, 20000});
        // The fake site must be up before any test uses it.
        QVERIFY(site_->pronto());
    }
    void cleanup() { site_.reset(); }

    void pedidoDoDocumento()
    {
        site_->publicar("tarvela", "0.1.10", "Relatório mais rápido.");
        VersaoNova verificador(&rede_, tarvela());
        QSignalSpy anuncios(&verificador, &VersaoNova::disponivel);
        // emAndamento is true right after verificar and false once the answer has been handled.
        verificador.verificar();
        QVERIFY(verificador.emAndamento());
        QTRY_COMPARE(anuncios.count(), 1);
        QVERIFY(!verificador.emAndamento());
        // The signal carries the version first, then the notes.
        QCOMPARE(anuncios.first().at(0).toString(), QStringLiteral("0.1.10"));
        QCOMPARE(anuncios.first().at(1).toString(), QStringLiteral("Relatório mais rápido."));

        // One check makes exactly one request.
        QCOMPARE(site_->quantidade(), 1);
        const Testes::PedidoRecebido pedido = site_->ultimo();
        QCOMPARE(pedido.metodo, QByteArray("GET"));
        QCOMPARE(pedido.alvo, QByteArray("/baixar/tarvela/ultima-windows.json"));
        // A plain public fetch: nothing of the installation goes with it.
        QVERIFY(!pedido.temCabecalho("Authorization"));
        QVERIFY(!pedido.temCabecalho("Cookie"));
        // No header starting with x-, compared in lowercase.
        for (const auto &c : pedido.cabecalhos)
            QVERIFY2(!c.first.toLower().startsWith("x-"), c.first.constData());
    }

    void documentosQueNaoAnunciam_data()
    {
        QTest::addColumn<RespostaFalsa>("resposta");
        QTest::newRow("a mesma versão") << RespostaFalsa::json(200, Testes::documentoVersao("tarvela", "0.1.4"));
        QTest::newRow("mais velha") << RespostaFalsa::json(200, Testes::documentoVersao("tarvela", "0.1.3"));
        // The program name must match exactly, case included.
        QTest::newRow("programa com outra caixa")
            << RespostaFalsa::json(200, Testes::documentoVersao("TARVELA", "0.2"));
        QTest::newRow("outro sistema")
            << RespostaFalsa::json(200, Testes::documentoVersao("tarvela", "0.2", QString(), "macos"));
        QTest::newRow("404") << RespostaFalsa::texto(404, "Not Found");
        // A status other than 200 is refused even with a valid body.
        QTest::newRow("500 com documento válido")
            << RespostaFalsa::json(500, Testes::documentoVersao("tarvela", "0.2"));
        QTest::newRow("não é JSON") << RespostaFalsa::html(200, "<html><body>Em manutenção</body></html>");
        QTest::newRow("conexão fechada") << RespostaFalsa::fecharSemResponder();
    }

    void documentosQueNaoAnunciam()
    {
        QFETCH(RespostaFalsa, resposta);
        site_->responder(kCaminho, resposta);
        BotaoVersaoNova botao(&rede_, tarvela(), {});
        QSignalSpy anuncios(botao.findChild<VersaoNova *>(), &VersaoNova::disponivel);
        botao.verificarAgora();
        // Waits for the request and then for the check to end before asserting no announcement
        // came.
        QVERIFY(site_->esperarPedidos(1));
        QTRY_VERIFY(!botao.findChild<VersaoNova *>()->emAndamento());
        QCOMPARE(anuncios.count(), 0);
        QVERIFY(botao.isHidden());
        QVERIFY(botao.text().isEmpty());
        // The failure leaves nothing behind: the next check runs. (A dropped connection is
        // retried once by the network layer, so count from here.)
        const int antes = site_->quantidade();
        site_->publicar("tarvela", "0.2");
        botao.verificarAgora();
        QTRY_COMPARE(anuncios.count(), 1);
        // The check after a failure makes exactly one more request.
        QCOMPARE(site_->quantidade(), antes + 1);
    }

    void botaoMostraAVersao_data()
    {
        QTest::addColumn<QString>("notas");
        QTest::addColumn<QString>("dica");
        QTest::newRow("com notas") << "Relatório mais rápido."
                                   << "Você está na versão 0.1.4.\nNovidades: Relatório mais rápido.\nClique para atualizar.";
        QTest::newRow("sem notas") << "" << "Você está na versão 0.1.4.\nClique para atualizar.";
    }

    void botaoMostraAVersao()
    {
        QFETCH(QString, notas);
        QFETCH(QString, dica);
        site_->publicar("tarvela", "0.1.10", notas);
        QWidget barra;
        auto *botao = new BotaoVersaoNova(&rede_, tarvela(), {}, &barra);
        barra.show();
        // Hidden until an announcement arrives, even with the bar shown.
        QVERIFY(botao->isHidden());
        botao->verificarAgora();
        QTRY_VERIFY(botao->isVisible());
        QCOMPARE(botao->text(), QStringLiteral("⬆ Versão 0.1.10 disponível"));
        QCOMPARE(botao->toolTip(), dica);
        QCOMPARE(botao->versaoAnunciada(), QStringLiteral("0.1.10"));
        QVERIFY(botao->isFlat());
        QCOMPARE(botao->cursor().shape(), Qt::PointingHandCursor);

        // A later announcement replaces text and tooltip.
        site_->publicar("tarvela", "0.2.0");
        botao->verificarAgora();
        QTRY_COMPARE(botao->text(), QStringLiteral("⬆ Versão 0.2.0 disponível"));
        // The tooltip loses its notes line, since the new document has none.
        QCOMPARE(botao->toolTip(), QStringLiteral("Você está na versão 0.1.4.\nClique para atualizar."));
        QVERIFY(botao->isVisible());
    }

    void redirecaoNaoESeguida()
    {
        site_->publicar("outro", "0.9");
        // The redirect points to the "outro" document on the same fake site, itself valid and
        // newer.
        site_->responder(kCaminho, redirecao(site_->origem().toEncoded() + SiteDownloadFalso::caminhoDocumento("outro")));
        VersaoNova verificador(&rede_, tarvela());
        QSignalSpy anuncios(&verificador, &VersaoNova::disponivel);
        verificador.verificar();
        QTRY_VERIFY(!verificador.emAndamento());
        // Give a followed redirect the time to arrive before saying it did not.
        QTest::qWait(100);
        QCOMPARE(anuncios.count(), 0);
        // Only the first request arrived, for tarvela's path, so the redirect was not followed.
        QCOMPARE(site_->quantidade(), 1);
        QCOMPARE(site_->ultimo().caminho, kCaminho);
    }

    void servidorParadoEsgotaOTempo()
    {
        // The third timing, here 300 ms, bounds the wait for a reply, which the elapsed check
        // below measures.
        BrivelVersao::usarTempos({3600000, 3600000, 300});
        // The server takes the request and never answers.
        site_->responder(kCaminho, RespostaFalsa::semResposta());
        VersaoNova verificador(&rede_, tarvela());
        QSignalSpy anuncios(&verificador, &VersaoNova::disponivel);
        QElapsedTimer relogio;
        relogio.start();
        verificador.verificar();
        QVERIFY(site_->esperarPedidos(1));
        QTRY_VERIFY_WITH_TIMEOUT(!verificador.emAndamento(), 5000);
        // At least 250 ms, allowing timer slack below the 300 ms limit.
        QVERIFY2(relogio.elapsed() >= 250, qPrintable(QString::number(relogio.elapsed())));
        QCOMPARE(anuncios.count(), 0);

        // Ended, so the next check goes out.
        site_->publicar("tarvela", "0.2");
        verificador.verificar();
        QTRY_COMPARE(anuncios.count(), 1);
        // Two requests: the one that timed out and this one.
        QCOMPARE(site_->quantidade(), 2);
    }

    void semVersaoNaoVerifica_data()
    {
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("versao");
        QTest::newRow("versão vazia") << "tarvela" << "";
        QTest::newRow("versão sem número") << "tarvela" << "dev";
        QTest::newRow("programa vazio") << "" << "0.1.4";
    }

    void semVersaoNaoVerifica()
    {
        QFETCH(QString, programa);
        QFETCH(QString, versao);
        // Any request would get 9.0, so a check that went out would announce.
        site_->tratarTodos([](const Testes::PedidoRecebido &) {
            return RespostaFalsa::json(200, Testes::documentoVersao("tarvela", "9.0"));
        });
        // First delay 0 and a 20 ms period: a button able to check would send within the 150 ms
        // wait.
        BrivelVersao::usarTempos({0, 20, 20000});
        BotaoVersaoNova botao(&rede_, {programa, QStringLiteral("Tarvela"), versao}, {});
        botao.verificarAgora();
        QTest::qWait(150);
        QCOMPARE(site_->quantidade(), 0);
        QVERIFY(botao.isHidden());

        // Without a network manager verificar returns at once and nothing stays in progress.
        VersaoNova semRede(nullptr, tarvela());
        semRede.verificar();
        QVERIFY(!semRede.emAndamento());
    }

    void agenda()
    {
        // The real schedule, read off the button's timers.
        BrivelVersao::usarTemposReais();
        BotaoVersaoNova botao(&rede_, tarvela(), {});
        auto *primeira = botao.findChild<QTimer *>(QStringLiteral("primeiraVerificacao"));
        auto *periodica = botao.findChild<QTimer *>(QStringLiteral("verificacaoPeriodica"));
        QVERIFY(primeira && periodica);
        QVERIFY(primeira->isSingleShot() && primeira->isActive());
        // 20 s before the first check.
        QCOMPARE(primeira->interval(), 20000);
        QVERIFY(!periodica->isSingleShot() && periodica->isActive());
        // 43,200,000 ms, twelve hours between checks.
        QCOMPARE(periodica->interval(), 43200000);
        QCOMPARE(site_->quantidade(), 0);

        // Shortened: the first check goes out on its own, then the timer repeats it.
        BrivelVersao::usarTempos({10, 100, 20000});
        // The same version as the program, so checks succeed without announcing and the button
        // stays hidden.
        site_->publicar("tarvela", "0.1.4");
        BotaoVersaoNova rapido(&rede_, tarvela(), {});
        // One request within 2 s from the 10 ms first check, three within 3 s once the 100 ms
        // period repeats it.
        QVERIFY(site_->esperarPedidos(1, 2000));
        QVERIFY(site_->esperarPedidos(3, 3000));
        QVERIFY(rapido.isHidden());
    }

    void umaVerificacaoPorVez()
    {
        // The answer takes longer than several ticks of the timer.
        RespostaFalsa lenta = RespostaFalsa::json(200, Testes::documentoVersao("tarvela", "0.1.10"));
        // A 600 ms delay against a 60 ms period leaves room for several ticks before the answer.
        lenta.atrasoMs = 600;
        site_->responder(kCaminho, lenta);
        BrivelVersao::usarTempos({0, 60, 20000});
        BotaoVersaoNova botao(&rede_, tarvela(), {});
        auto *periodica = botao.findChild<QTimer *>(QStringLiteral("verificacaoPeriodica"));
        int tiques = 0;
        int pedidosNoAnuncio = -1;
        int tiquesNoAnuncio = -1;
        connect(periodica, &QTimer::timeout, this, [&] { ++tiques; });
        connect(botao.findChild<VersaoNova *>(), &VersaoNova::disponivel, this, [&] {
            if (pedidosNoAnuncio < 0) {
                pedidosNoAnuncio = site_->quantidade();
                tiquesNoAnuncio = tiques;
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(pedidosNoAnuncio >= 0, 5000);
        // Ticks fired while the slow check ran, yet only one request went out: a tick during a
        // running check sends nothing.
        QVERIFY2(tiquesNoAnuncio >= 2, qPrintable(QString::number(tiquesNoAnuncio)));
        QCOMPARE(pedidosNoAnuncio, 1);
    }
};

QTEST_MAIN(TestVersaoNova)
#include "test_versao_nova.moc"
