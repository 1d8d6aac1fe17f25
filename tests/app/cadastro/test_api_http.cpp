// The envelope of the calls to the maker's service, on the wire, through fakes on 127.0.0.1.
#include "cadastro/api_http.h"
#include "cadastro_no_servico.h"
#include "cadastro/ativacao.h"
#include "base/cfg_app.h"
#include "cofre_de_teste.h"
#include "arquivo/db_local.h"
#include "mensagens_log.h"
#include "base/enderecos.h"
#include "pasta_programa.h"
#include "servico_falso.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QtTest>

#include <memory>

using Testes::PedidoRecebido;
using Testes::RespostaFalsa;
using Testes::ServicoFalso;

// Lets RespostaFalsa values go in QTest data columns, as objetoDaResposta_data uses them.
Q_DECLARE_METATYPE(Testes::RespostaFalsa)

namespace {

// pedidoNoFio compares the Authorization header byte for byte against "Bearer " plus this token's
// UTF-8 bytes.
const QString kToken = QStringLiteral("tk_Segredo-123");

// What one request's callback received; chamadas counts callback runs, so 0 means no answer yet,
// and status stays -1 until the first run.
struct Retorno {
    int chamadas = 0;
    int status = -1;
    QJsonObject objeto;
    QString erro;
};

// The lambda holds its own shared_ptr copy, so the returned record stays valid whether the
// callback runs inside requisitar or later from the event loop.
std::shared_ptr<Retorno> chamar(QNetworkAccessManager *rede, const QByteArray &metodo, const QString &caminho,
                                const std::optional<QJsonObject> &corpo = std::nullopt)
{
    auto r = std::make_shared<Retorno>();
    ApiHttp::requisitar(rede, metodo, caminho, corpo, [r](int status, const QJsonObject &objeto, const QString &erro) {
        ++r->chamadas;
        r->status = status;
        r->objeto = objeto;
        r->erro = erro;
    });
    return r;
}

} // namespace

// Each test gets a fresh fake service and network manager from ComServico, with kToken already
// saved.
class TestApiHttp : public QObject
{
    Q_OBJECT

    std::unique_ptr<Testes::ComServico> ambiente_;
    // Both point into ambiente_ and are valid only between init and cleanup.
    ServicoFalso *servico_ = nullptr;
    QNetworkAccessManager *rede_ = nullptr;

private Q_SLOTS:
    void init()
    {
        ambiente_ = std::make_unique<Testes::ComServico>();
        QVERIFY(ambiente_->pronto());
        servico_ = &ambiente_->servico;
        rede_ = &ambiente_->rede;
        ApiHttp::gravarToken(kToken);
    }
    // Undoes any limit a test set with usarLimiteMs before the service and manager are destroyed,
    // so the next init builds a fresh pair.
    void cleanup()
    {
        ApiHttp::usarLimiteMs(0);
        ambiente_.reset();
    }
    void cleanupTestCase() { Testes::limparDados(); }

    // TARVELA_API is read on each call: a non-empty value is used verbatim, while an empty or
    // unset one falls back to Enderecos::servico, which must be an https address.
    void urlBase()
    {
        qputenv("TARVELA_API", "http://127.0.0.1:9/base/");
        QCOMPARE(ApiHttp::urlBase(), QStringLiteral("http://127.0.0.1:9/base/"));
        // Used as set: blanks and all.
        qputenv("TARVELA_API", " http://x ");
        QCOMPARE(ApiHttp::urlBase(), QStringLiteral(" http://x "));
        qputenv("TARVELA_API", "");
        QCOMPARE(ApiHttp::urlBase(), Enderecos::servico);
        qunsetenv("TARVELA_API");
        QCOMPARE(ApiHttp::urlBase(), Enderecos::servico);
        QVERIFY(Enderecos::servico.startsWith(QLatin1String("https://")));
    }

    // The token goes to the credential store; the settings row only says there is one.
    void token()
    {
        Testes::CofreDeTeste cofre;
        ApiHttp::gravarToken(kToken);
        QCOMPARE(ApiHttp::tokenApi(), kToken);
        ApiHttp::gravarToken(QStringLiteral("outro"));
        QCOMPARE(ApiHttp::tokenApi(), QStringLiteral("outro"));
        QCOMPARE(cofre.segredo(QStringLiteral("token_api")), QStringLiteral("outro"));
        // The settings row holds only the marker marcaTokenNoCofre, and Ativacao::ativado() still
        // counts the installation as activated.
        QCOMPARE(CfgApp::valor(QStringLiteral("token_api")), ApiHttp::marcaTokenNoCofre);
        QVERIFY(Ativacao::ativado());
        // An empty token clears both the store entry and the settings row, and ends the
        // activation.
        ApiHttp::gravarToken(QString());
        QCOMPARE(ApiHttp::tokenApi(), QString());
        QVERIFY(!cofre.tem(QStringLiteral("token_api")));
        QCOMPARE(CfgApp::valor(QStringLiteral("token_api")), QString());
        QVERIFY(!Ativacao::ativado());
    }

    // A computer with no store keeps the registration in the settings, and says so without the token.
    void tokenSemCofre()
    {
        Testes::CofreDeTeste cofre(false);
        Testes::MensagensLog log;
        ApiHttp::gravarToken(QStringLiteral("sem-cofre-tk"));
        QCOMPARE(CfgApp::valor(QStringLiteral("token_api")), QStringLiteral("sem-cofre-tk"));
        QVERIFY(Ativacao::ativado());
        // The log names the credential store but must never contain the token text.
        QVERIFY(log.linhas().join(QLatin1Char('\n')).contains(QStringLiteral("cofre de senhas")));
        QVERIFY(!log.linhas().join(QLatin1Char('\n')).contains(QStringLiteral("sem-cofre-tk")));

        // Once a store is there, the first read moves the token into it.
        cofre.definirDisponivel(true);
        QCOMPARE(ApiHttp::tokenApi(), QStringLiteral("sem-cofre-tk"));
        QCOMPARE(cofre.segredo(QStringLiteral("token_api")), QStringLiteral("sem-cofre-tk"));
        QCOMPARE(CfgApp::valor(QStringLiteral("token_api")), ApiHttp::marcaTokenNoCofre);
        // A second read gives the same token, now coming from the store since the row holds only
        // the marker.
        QCOMPARE(ApiHttp::tokenApi(), QStringLiteral("sem-cofre-tk"));

        // A store that refused is not asked again on every request, only after the next write.
        ApiHttp::gravarToken(QString());
        CfgApp::salvar(QStringLiteral("token_api"), QStringLiteral("tk-2"));
        cofre.definirDisponivel(false);
        QCOMPARE(ApiHttp::tokenApi(), QStringLiteral("tk-2"));
        cofre.definirDisponivel(true);
        // Still read from the settings row: the refusal seen at the previous read holds until
        // gravarToken is called again, so the store stays empty.
        QCOMPARE(ApiHttp::tokenApi(), QStringLiteral("tk-2"));
        QVERIFY(!cofre.tem(QStringLiteral("token_api")));
        QCOMPARE(CfgApp::valor(QStringLiteral("token_api")), QStringLiteral("tk-2"));
    }

    // A token an older version left in the clear moves to the store at its first use.
    void tokenAntigoNoBanco()
    {
        Testes::CofreDeTeste cofre;
        ApiHttp::gravarToken(QString());
        CfgApp::salvar(QStringLiteral("token_api"), QStringLiteral("tk-antigo"));
        QCOMPARE(ApiHttp::tokenApi(), QStringLiteral("tk-antigo"));
        QCOMPARE(cofre.segredo(QStringLiteral("token_api")), QStringLiteral("tk-antigo"));
        QCOMPARE(CfgApp::valor(QStringLiteral("token_api")), ApiHttp::marcaTokenNoCofre);
        // The first real request after the move carries the token read from the store in its
        // Bearer header.
        auto r = chamar(rede_, "GET", QStringLiteral("/v1/vantiro/email"));
        QTRY_COMPARE(r->chamadas, 1);
        QCOMPARE(servico_->ultimo().cabecalho("Authorization"), QByteArray("Bearer tk-antigo"));
    }

    // A store that cannot be read at the moment sends nothing, and does not undo the registration.
    void cofreFechadoNaLeitura()
    {
        Testes::CofreDeTeste cofre;
        ApiHttp::gravarToken(kToken);
        // A new run of the program: nothing read yet.
        ApiHttp::gravarToken(QString());
        CfgApp::salvar(QStringLiteral("token_api"), ApiHttp::marcaTokenNoCofre);
        cofre.colocar(QStringLiteral("token_api"), kToken);
        cofre.definirDisponivel(false);
        // With the store unavailable the token reads as empty, yet the row still holds the marker,
        // so the installation stays activated.
        QCOMPARE(ApiHttp::tokenApi(), QString());
        QVERIFY(Ativacao::ativado());
        auto r = chamar(rede_, "GET", QStringLiteral("/v1/vantiro/email"));
        // Checked without QTRY: with no token the 401 is delivered before chamar returns.
        QCOMPARE(r->status, 401);
        cofre.definirDisponivel(true);
        QCOMPARE(ApiHttp::tokenApi(), kToken);
    }

    // Without a token (or a manager) nothing goes out, and the answer comes before the call returns.
    void semTokenNadaSai()
    {
        ApiHttp::gravarToken(QString());
        auto r = chamar(rede_, "GET", QStringLiteral("/v1/vantiro/email"));
        // Already 1 without running the event loop: the refusal is delivered inside requisitar.
        QCOMPARE(r->chamadas, 1);
        QCOMPARE(r->status, 401);
        // The 401 and its token_ausente body are made locally; erro stays empty since no
        // networking layer took part.
        QCOMPARE(r->objeto, (QJsonObject{{"erro", "token_ausente"}}));
        QCOMPARE(r->erro, QString());

        ApiHttp::gravarToken(kToken);
        // A null manager gets the same local 401 even with a token saved.
        auto s = chamar(nullptr, "POST", QStringLiteral("/v1/vantiro/email/reenviar"), QJsonObject());
        QCOMPARE(s->chamadas, 1);
        QCOMPARE(s->status, 401);
        QCOMPARE(s->objeto, (QJsonObject{{"erro", "token_ausente"}}));
        // Without a callback it is simply nothing.
        ApiHttp::requisitar(nullptr, "GET", QStringLiteral("/x"), std::nullopt, {});

        // Gives any stray request time to reach the fake service before checking that it received
        // none.
        QTest::qWait(100);
        QCOMPARE(servico_->quantidade(), 0);
    }

    // From the rows: POST and PUT send the body as compact JSON with a JSON content type; POST
    // with no body sends {}; GET with a body sets the content type but sends no body; GET and
    // DELETE without one send neither.
    void pedidoNoFio_data()
    {
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<bool>("comCorpo");
        QTest::addColumn<QByteArray>("corpoEsperado");
        QTest::addColumn<QByteArray>("tipoEsperado");
        const QJsonObject corpo{{"codigo", "012345"}, {"acentos", QStringLiteral("São João")}};
        const QByteArray compacto = QJsonDocument(corpo).toJson(QJsonDocument::Compact);
        QTest::newRow("GET sem corpo") << QByteArray("GET") << false << QByteArray() << QByteArray();
        QTest::newRow("GET com corpo nao manda o corpo") << QByteArray("GET") << true << QByteArray()
                                                         << QByteArray("application/json");
        QTest::newRow("POST") << QByteArray("POST") << true << compacto << QByteArray("application/json");
        QTest::newRow("POST objeto vazio") << QByteArray("POST") << false << QByteArray("{}")
                                           << QByteArray("application/json");
        QTest::newRow("PUT") << QByteArray("PUT") << true << compacto << QByteArray("application/json");
        QTest::newRow("DELETE sem corpo") << QByteArray("DELETE") << false << QByteArray() << QByteArray();
    }

    void pedidoNoFio()
    {
        QFETCH(QByteArray, metodo);
        QFETCH(bool, comCorpo);
        QFETCH(QByteArray, corpoEsperado);
        QFETCH(QByteArray, tipoEsperado);
        servico_->responder("/teste", RespostaFalsa::json(200, "{\"ok\":true}"));
        std::optional<QJsonObject> corpo;
        // Only the row expecting {} passes an empty object; every other row without a body passes
        // nullopt.
        if (comCorpo)
            corpo = QJsonObject{{"codigo", "012345"}, {"acentos", QStringLiteral("São João")}};
        else if (corpoEsperado == "{}")
            corpo = QJsonObject();
        auto r = chamar(rede_, metodo, QStringLiteral("/teste"), corpo);
        QTRY_COMPARE(r->chamadas, 1);
        QCOMPARE(r->status, 200);
        QCOMPARE(r->objeto, (QJsonObject{{"ok", true}}));

        const PedidoRecebido p = servico_->ultimo();
        QCOMPARE(p.metodo, metodo);
        QCOMPARE(p.alvo, QByteArray("/teste"));
        QCOMPARE(p.cabecalho("Authorization"), QByteArray("Bearer ") + kToken.toUtf8());
        // Exactly one Authorization header reaches the wire, so the token is not added twice.
        QCOMPARE(p.contarCabecalho("Authorization"), 1);
        // X-Instalacao carries the installation id as Latin-1 alongside the token.
        QCOMPARE(p.cabecalho("X-Instalacao"), Ativacao::instalacaoId().toLatin1());
        QCOMPARE(p.corpo, corpoEsperado);
        QCOMPARE(p.cabecalho("Content-Type"), tipoEsperado);
    }

    void caminhoColadoNaBase()
    {
        // Answers every path with 200, so whatever path the merged slashes produce still gets an
        // answer.
        servico_->tratarTodos([](const PedidoRecebido &) { return RespostaFalsa::json(200, "{}"); });
        qputenv("TARVELA_API", (servico_->origem().toString() + QStringLiteral("/")).toUtf8());
        // The program glues base and path as they are; Qt's HTTP layer then merges the two
        // slashes on the wire, which is beyond our reach.
        QCOMPARE(ApiHttp::montarPedido(QStringLiteral("/v1/vantiro/email"), kToken, false).url().path(),
                 QStringLiteral("//v1/vantiro/email"));
        auto r = chamar(rede_, "GET", QStringLiteral("/v1/vantiro/email"));
        QTRY_COMPARE(r->chamadas, 1);
        QVERIFY(servico_->ultimo().alvo.endsWith("/v1/vantiro/email"));

        // A base with a path and no trailing slash keeps that path, and the query string passes
        // through: /api plus /v1/vantiro/email?x=1.
        qputenv("TARVELA_API", (servico_->origem().toString() + QStringLiteral("/api")).toUtf8());
        auto s = chamar(rede_, "GET", QStringLiteral("/v1/vantiro/email?x=1"));
        QTRY_COMPARE(s->chamadas, 1);
        QCOMPARE(servico_->ultimo().alvo, QByteArray("/api/v1/vantiro/email?x=1"));
    }

    // Only a JSON object body becomes objeto: arrays, scalars, plain text, broken JSON and empty
    // bodies give an empty object, while an object sent without a JSON content type is still
    // parsed; a connection closed without an answer gives status 0.
    void objetoDaResposta_data()
    {
        QTest::addColumn<RespostaFalsa>("resposta");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("objeto");
        QTest::newRow("500 com erro") << ServicoFalso::erro(500, "falhou", {{"detalhes", "x"}}) << 500
                                      << QJsonObject{{"erro", "falhou"}, {"detalhes", "x"}};
        QTest::newRow("500 sem corpo") << ServicoFalso::semCorpo(500) << 500 << QJsonObject();
        QTest::newRow("vetor") << RespostaFalsa::json(200, "[1,2]") << 200 << QJsonObject();
        QTest::newRow("escalar") << RespostaFalsa::json(200, "\"texto\"") << 200 << QJsonObject();
        QTest::newRow("texto puro") << RespostaFalsa::texto(502, "Bad Gateway") << 502 << QJsonObject();
        QTest::newRow("json quebrado") << RespostaFalsa::json(200, "{\"a\":") << 200 << QJsonObject();
        QTest::newRow("objeto sem tipo json") << RespostaFalsa::texto(201, "{\"a\":1}") << 201
                                              << QJsonObject{{"a", 1}};
        QTest::newRow("401 do servico") << ServicoFalso::erro(401, "token_invalido") << 401
                                        << QJsonObject{{"erro", "token_invalido"}};
        QTest::newRow("sem resposta") << RespostaFalsa::fecharSemResponder() << 0 << QJsonObject();
    }

    void objetoDaResposta()
    {
        QFETCH(RespostaFalsa, resposta);
        QFETCH(int, status);
        QFETCH(QJsonObject, objeto);
        servico_->responder("/r", resposta);
        auto r = chamar(rede_, "POST", QStringLiteral("/r"), QJsonObject());
        QTRY_COMPARE(r->chamadas, 1);
        QCOMPARE(r->status, status);
        QCOMPARE(r->objeto, objeto);
        // The networking layer's text comes along, success or not.
        QVERIFY(!r->erro.isEmpty());
    }

    // With the fake service stopped, nothing listens at its address; the callback still runs
    // exactly once, with status 0 and an empty object.
    void ninguemEscutando()
    {
        const QUrl origem = servico_->origem();
        servico_->parar();
        qputenv("TARVELA_API", origem.toString().toUtf8());
        auto r = chamar(rede_, "GET", QStringLiteral("/v1/vantiro/email"));
        QTRY_COMPARE(r->chamadas, 1);
        QCOMPARE(r->status, 0);
        QCOMPARE(r->objeto, QJsonObject());
    }

    // A service that never answers is given up after the time limit, as "no answer".
    void tempoEsgotado()
    {
        // The default limit is 60000 ms, and montarPedido puts it on the request as the transfer
        // timeout; lowered to 300 ms, a never-answering path ends well inside the 5000 ms wait.
        QCOMPARE(ApiHttp::limiteMs(), 60000);
        QCOMPARE(ApiHttp::montarPedido(QStringLiteral("/x"), kToken, false).transferTimeout(), 60000);
        ApiHttp::usarLimiteMs(300);
        servico_->responder("/lento", RespostaFalsa::semResposta());
        QElapsedTimer relogio;
        relogio.start();
        auto r = chamar(rede_, "GET", QStringLiteral("/lento"));
        QTRY_COMPARE_WITH_TIMEOUT(r->chamadas, 1, 5000);
        // Set somewhat under the 300 ms limit to allow for timer slack, while still proving the
        // call waited rather than failing at once.
        QVERIFY(relogio.elapsed() >= 250);
        QCOMPARE(r->status, 0);
        QCOMPARE(r->objeto, QJsonObject());
    }

    // Only the built request is inspected, nothing is sent. An empty token leaves Authorization
    // out, the third argument true adds the JSON content type, and redirects are left to the
    // caller.
    void pedidoMontado()
    {
        qputenv("TARVELA_API", "http://127.0.0.1:1");
        const QNetworkRequest p = ApiHttp::montarPedido(QStringLiteral("/v1/instalacoes"), QString(), true);
        QCOMPARE(p.url(), QUrl(QStringLiteral("http://127.0.0.1:1/v1/instalacoes")));
        QVERIFY(!p.hasRawHeader("Authorization"));
        QCOMPARE(p.rawHeader("X-Instalacao"), Ativacao::instalacaoId().toLatin1());
        QCOMPARE(p.header(QNetworkRequest::ContentTypeHeader).toByteArray(), QByteArray("application/json"));
        QCOMPARE(p.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::ManualRedirectPolicy));
        const QNetworkRequest q = ApiHttp::montarPedido(QStringLiteral("/x"), QStringLiteral("tók"), false);
        // A non-ASCII token goes into the header as its UTF-8 bytes.
        QCOMPARE(q.rawHeader("Authorization"), QByteArray("Bearer t\xc3\xb3k"));
        QVERIFY(q.header(QNetworkRequest::ContentTypeHeader).isNull());
    }

    // A redirect never takes the token or the installation id anywhere; the 3xx is the answer.
    void redirecionamentoNaoSeguido_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("metodo");
        QTest::newRow("307 GET") << 307 << QByteArray("GET");
        QTest::newRow("307 POST") << 307 << QByteArray("POST");
        QTest::newRow("308 PUT") << 308 << QByteArray("PUT");
        QTest::newRow("302 GET") << 302 << QByteArray("GET");
    }

    void redirecionamentoNaoSeguido()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, metodo);
        // A second fake service stands for the redirect target; it must receive nothing.
        ServicoFalso outro;
        QVERIFY(outro.iniciar());
        outro.tratarTodos([](const PedidoRecebido &) { return RespostaFalsa::json(200, "{\"ok\":true}"); });
        RespostaFalsa redirecao = RespostaFalsa::json(status, "{\"erro\":\"mudou\"}");
        redirecao.cabecalhos << qMakePair(QByteArray("Location"), outro.origem().toEncoded() + "/v1/vantiro/email");
        // Queued answers go before the fake service's own.
        servico_->enfileirar("/v1/vantiro/email", redirecao);

        // GET goes without a body; the other methods send an empty object.
        auto r = chamar(rede_, metodo, QStringLiteral("/v1/vantiro/email"),
                        metodo == "GET" ? std::nullopt : std::optional<QJsonObject>(QJsonObject()));
        QTRY_COMPARE(r->chamadas, 1);
        QCOMPARE(r->status, status);
        QCOMPARE(r->objeto, (QJsonObject{{"erro", "mudou"}}));
        // The wait gives a followed redirect time to arrive; the main service saw exactly the one
        // request.
        QTest::qWait(100);
        QCOMPARE(outro.quantidade(), 0);
        QCOMPARE(servico_->quantidade(), 1);

        // The registration, which carries no token, does not follow one either.
        servico_->enfileirar(ServicoFalso::caminhoInstalacoes(), redirecao);
        int chamadas = 0;
        int recebido = -1;
        // enviarSemToken gets the same queued redirect and reports its 3xx status without
        // contacting the target.
        ApiHttp::enviarSemToken(rede_, "POST", QStringLiteral("/v1/instalacoes"), QJsonObject(),
                                [&](int s, const QJsonObject &, const QString &) {
            ++chamadas;
            recebido = s;
        });
        QTRY_COMPARE(chamadas, 1);
        QCOMPARE(recebido, status);
        QTest::qWait(100);
        QCOMPARE(outro.quantidade(), 0);
    }

    // A manager destroyed in flight takes its requests with it: the callback never runs.
    void gerenciadorDestruido()
    {
        servico_->responder("/lento", RespostaFalsa::semResposta());
        auto *rede = new QNetworkAccessManager;
        auto r = chamar(rede, "GET", QStringLiteral("/lento"));
        // Waits until the request has reached the service, so the manager is deleted with it in
        // flight.
        QVERIFY(servico_->esperarPedidos(1));
        delete rede;
        // Leaves time for a late callback to run; none may.
        QTest::qWait(200);
        QCOMPARE(r->chamadas, 0);
    }

    // A request with an empty callback is still sent, its body serialised as compact JSON.
    void semCallbackNaoQuebra()
    {
        servico_->responder("/x", RespostaFalsa::json(200, "{}"));
        ApiHttp::requisitar(rede_, "POST", QStringLiteral("/x"), QJsonObject{{"a", 1}}, {});
        QVERIFY(servico_->esperarPedidos(1));
        QTest::qWait(100);
        QCOMPARE(servico_->ultimo().corpo, QByteArray("{\"a\":1}"));
    }
};

QTEST_MAIN(TestApiHttp)
#include "test_api_http.moc"
