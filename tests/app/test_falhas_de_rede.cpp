// Network faults against the fake bureau and the fake download site: a refused connection, a reset
// in the middle of the body, a server that accepts and never answers (with time-outs shortened
// through the code-only seams), a 50 MB answer, invalid UTF-8 and a redirect to another origin.
// Each ends in the right message (or, for the version check, in silence), with nothing stored, no
// crash, no hang, and no request, credentials included, sent anywhere else.
#include "cadastro/api_http.h"
#include "cadastro/ativacao.h"
#include "cadastro_no_servico.h"
#include "base/cfg_app.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "falhas_de_rede.h"
#include "bureau_falso.h"
#include "pasta_programa.h"
#include "respostas_spc.h"
#include "site_download_falso.h"
#include "spc_limites.h"
#include "spc_origens.h"
#include "tela_consulta.h"
#include "versao_nova.h"
#include "versao_site.h"
#include "versao_tempos.h"
#include "sem_site_real.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace Testes;
namespace Rs = Testes::RespostasSpc;

namespace {

// The text the bureau gives for faults at the connection level: a refused connection, a reset, or
// no answer.
const QString kSemConexao = QStringLiteral("Sem conexão com o SPC. Confira a internet e tente de novo.");
// A distinctive password, so cleanup can search every log message for it.
const QByteArray kSenha = "senha-ws-7Q!x";
// Short enough for a test, long enough for a loaded machine to deliver 50 MB through loopback.
constexpr int kLimiteMs = 1500;

// Every Qt log message of the current test function. guardarMensagem, installed in init, fills it.
QStringList g_mensagens;

void guardarMensagem(QtMsgType, const QMessageLogContext &, const QString &texto)
{
    g_mensagens << texto;
}

// The training environment, with fixed operator and product codes, shared by both bureau tests.
ConsultaCredito::Config configuracao()
{
    ConsultaCredito::Config c;
    c.operador = QStringLiteral("OPER01");
    c.produtoPf = QStringLiteral("227");
    c.produtoPj = QStringLiteral("243");
    c.ambiente = QStringLiteral("treinamento");
    return c;
}

// Returns -1 when the query fails, so a broken table does not pass as an unchanged count.
qint64 consultasGuardadas()
{
    QSqlQuery q;
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM consultas")) && q.next() ? q.value(0).toLongLong() : -1;
}

// Every fault, with what the client must say about it.
void tabelaDeFalhas(const std::function<QString(const QString &falha)> &mensagem)
{
    // One row per name in falhasDeRede(), with its expected text computed by the given function,
    // so each test covers every fault.
    QTest::addColumn<QString>("falha");
    QTest::addColumn<QString>("mensagem");
    for (const QString &falha : falhasDeRede())
        QTest::newRow(qPrintable(falha)) << falha << mensagem(falha);
}

// What the bureau library says of each fault. A body that is no answer (or no listing) is not an empty one.
QString mensagemDoBureau(const QString &falha)
{
    // A nonzero code from statusDaRedirecao means the redirect is reported with that code. The 50
    // MB and invalid UTF-8 answers arrive with 200 but are unusable, and every other fault reads
    // as no connection.
    if (const int status = statusDaRedirecao(falha))
        return QStringLiteral("O SPC não respondeu como esperado (código %1).").arg(status);
    if (falha == QLatin1String("50 MB") || falha == QLatin1String("UTF-8 invalido"))
        return QStringLiteral("O SPC não respondeu como esperado (código 200).");
    return kSemConexao;
}

} // namespace

class TestFalhasDeRede : public QObject
{
    Q_OBJECT

    QNetworkAccessManager rede_;
    QtMessageHandler anterior_ = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
        // Shortens the bureau limits so the server that never answers times out within the 15 s
        // checked. Only the third version-check time is shortened.
        ConsultaCredito::usarLimites({kLimiteMs, kLimiteMs});
        BrivelVersao::usarTempos({3600000, 3600000, kLimiteMs});
    }
    void init()
    {
        g_mensagens.clear();
        // Keeps the previous handler so cleanup can put it back.
        anterior_ = qInstallMessageHandler(guardarMensagem);
    }
    void cleanup()
    {
        // The handler is restored before checking, so nothing logged from here on is added to the
        // list being checked.
        qInstallMessageHandler(anterior_);
        // Whatever went wrong, the password never reached the log.
        for (const QString &m : std::as_const(g_mensagens)) {
            // "Basic " catches an HTTP Basic authorization header, even with the password encoded.
            QVERIFY2(!m.contains(QString::fromLatin1(kSenha)) && !m.contains(QStringLiteral("Basic ")), qPrintable(m));
        }
    }
    void cleanupTestCase()
    {
        // Puts back the real limits, origins, times and site, and clears the data.
        ConsultaCredito::usarLimitesReais();
        ConsultaCredito::usarOrigensReais();
        BrivelVersao::usarTemposReais();
        Testes::semSiteReal();
        Testes::limparDados();
    }

    void consultaDeCredito_data() { tabelaDeFalhas(mensagemDoBureau); }
    void consultaDeCredito()
    {
        QFETCH(QString, falha);
        QFETCH(QString, mensagem);
        // The fault redirects to outro, which answers everything with a training response, so any
        // request that follows the redirect would be counted there.
        BureauFalso bureau, outro;
        QVERIFY(bureau.iniciar() && outro.iniciar());
        outro.tratarTodos(&Rs::respostaDeTreinamento);
        // Sets the fault up on the consultation path, with a normal answer for when no fault
        // applies, and gives back the origin the client must use.
        const QUrl origem = prepararFalha(bureau, BureauFalso::caminhoConsulta(), falha,
                                          RespostaFalsa::json(200, Rs::pessoaSemRestricao()), outro.origem());
        QVERIFY(ConsultaCredito::usarOrigensDeTeste(origem, origem));
        const qint64 antes = consultasGuardadas();

        QString status, senhaDepois;
        qint64 ms = -1;
        bool podeTentarDeNovo = false;
        auto gravar = [](const ConsultaCredito::Consulta &c, const QByteArray &r, QString *e) {
            return Consultas::gravar(c, r, e);
        };
        // Stores through Consultas::gravar, so a consultation stored by mistake would show in the
        // count.
        const qint64 id = rodarConsulta(configuracao(), {QString(), Rs::cpfSemRestricao, "F"}, {}, gravar,
                                        [&](TelaConsulta &t) {
            t.marcar();
            t.digitar(QString::fromLatin1(kSenha));
            QElapsedTimer relogio;
            relogio.start();
            t.clicarConsultar();
            // Waits up to 20 s for the failure mark. If it never appears, ms stays -1 and the
            // first check reports it.
            if (!QTest::qWaitFor([&t] { return t.status->text().contains(QStringLiteral("❌")); }, 20000))
                return;
            ms = relogio.elapsed();
            status = t.status->text();
            senhaDepois = t.senha->text();
            // Typing after the failure must enable Consultar again, so the user can retry.
            t.digitar(QStringLiteral("x"));
            podeTentarDeNovo = t.consultar->isEnabled();
        });

        QVERIFY2(ms >= 0, "the dialog never showed a failure");
        // The status label holds HTML, so the expected text is escaped before the search.
        QVERIFY2(status.contains(mensagem.toHtmlEscaped()), qPrintable(status));
        QVERIFY(ms < 15000);
        QVERIFY(id <= 0);
        QCOMPARE(consultasGuardadas(), antes);
        // The password field is cleared after the failure.
        QCOMPARE(senhaDepois, QString());
        QVERIFY(podeTentarDeNovo);
        QCOMPARE(outro.quantidade(), 0);
        // Except when the connection is refused, exactly one request reached the bureau: there are
        // no retries.
        if (falha != QLatin1String("recusada"))
            QCOMPARE(bureau.quantidade(), 1);
    }

    void listagemDeProdutos_data() { tabelaDeFalhas(mensagemDoBureau); }
    void listagemDeProdutos()
    {
        QFETCH(QString, falha);
        QFETCH(QString, mensagem);
        BureauFalso bureau, outro;
        QVERIFY(bureau.iniciar() && outro.iniciar());
        outro.tratarTodos(&Rs::respostaDeTreinamento);
        const QUrl origem = prepararFalha(bureau, BureauFalso::caminhoProdutos(), falha,
                                          RespostaFalsa::xml(200, Rs::listaProdutosPadrao()), outro.origem());
        QVERIFY(ConsultaCredito::usarOrigensDeTeste(origem, origem));

        QByteArray senha = kSenha;
        int chamadas = 0;
        QList<ConsultaCredito::Produto> produtos;
        QString erro;
        QElapsedTimer relogio;
        relogio.start();
        ConsultaCredito::listarProdutos(&rede_, configuracao(), senha,
                                        [&](const QList<ConsultaCredito::Produto> &p, const QString &e) {
            ++chamadas;
            produtos = p;
            erro = e;
        });
        // The caller's password buffer is emptied at once, before any answer arrives.
        QVERIFY(senha.isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return chamadas > 0; }, 20000));
        QVERIFY(relogio.elapsed() < 15000);
        // A short wait after the first callback lets a second one show up.
        QTest::qWait(50);
        QCOMPARE(chamadas, 1);
        QCOMPARE(erro, mensagem);
        QVERIFY(produtos.isEmpty());
        QCOMPARE(outro.quantidade(), 0);
    }

    // The registration obtains the token: after any fault no token is kept, and the request (the
    // record, the installation id) went nowhere else.
    void cadastroNoServico_data()
    {
        tabelaDeFalhas([](const QString &falha) {
            if (const int status = statusDaRedirecao(falha))
                return QStringLiteral("Não foi possível cadastrar agora (código %1).").arg(status);
            if (falha == QLatin1String("50 MB") || falha == QLatin1String("UTF-8 invalido"))
                return QStringLiteral("O servidor respondeu sem o token do cadastro. Tente de novo.");
            return QStringLiteral("Sem conexão com o servidor do Tarvela. Confira a internet e tente de novo.");
        });
    }
    void cadastroNoServico()
    {
        QFETCH(QString, falha);
        QFETCH(QString, mensagem);
        ComServico servico;
        QVERIFY(servico.pronto());
        ServicoFalso outro;
        QVERIFY(outro.iniciar());
        // Shortens the API limit for this call only. It goes back to 0 right after cadastrar,
        // before any check can fail.
        ApiHttp::usarLimiteMs(kLimiteMs);
        const QJsonObject boa{{QStringLiteral("token"), QStringLiteral("tok-3f9a1c2e7b")},
                              {QStringLiteral("tenant_id"), 1001},
                              {QStringLiteral("email_confirmado"), false},
                              {QStringLiteral("email_mascarado"), QStringLiteral("m***@exemplo.com.br")},
                              {QStringLiteral("aceite_termos"), QStringLiteral("registrado")}};
        const QUrl origem = prepararFalha(servico.servico, ServicoFalso::caminhoInstalacoes(), falha,
                                          RespostaFalsa::json(201, QJsonDocument(boa).toJson(QJsonDocument::Compact)),
                                          outro.origem());
        // Points the API client at the prepared origin.
        qputenv("TARVELA_API", origem.toString().toUtf8());

        QString texto;
        QElapsedTimer relogio;
        relogio.start();
        const bool ok = cadastrar(cadastroDeTeste, &texto);
        ApiHttp::usarLimiteMs(0);
        QVERIFY(relogio.elapsed() < 15000);
        QVERIFY(!ok);
        QCOMPARE(texto, mensagem);
        // After the fault no token, no activation and no activation date are kept.
        QVERIFY(ApiHttp::tokenApi().isEmpty());
        QVERIFY(!Ativacao::ativado());
        QVERIFY(CfgApp::valor(QStringLiteral("ativado_em")).isEmpty());
        QCOMPARE(outro.quantidade(), 0);
    }

    // The e-mail status carries the token: after any fault the stored answer stays as it was, and
    // the token went nowhere else.
    void situacaoDoEmail_data()
    {
        QTest::addColumn<QString>("falha");
        for (const QString &falha : falhasDeRede())
            QTest::newRow(qPrintable(falha)) << falha;
    }
    void situacaoDoEmail()
    {
        QFETCH(QString, falha);
        ComServico servico;
        QVERIFY(servico.pronto());
        // Registers first against the well-behaved service, to get a token and an unconfirmed
        // e-mail.
        QVERIFY(cadastrar());
        const QString token = ApiHttp::tokenApi();
        QVERIFY(!token.isEmpty());
        QVERIFY(!Ativacao::emailConfirmado());
        ServicoFalso outro;
        QVERIFY(outro.iniciar());
        ApiHttp::usarLimiteMs(kLimiteMs);
        // A normal answer would confirm the e-mail, so a confirmed flag after a fault would show.
        const QUrl origem = prepararFalha(servico.servico, ServicoFalso::caminhoEmail(), falha,
                                          RespostaFalsa::json(200, R"({"email_confirmado":true,"email_mascarado":"m***@exemplo.com.br"})"),
                                          outro.origem());
        qputenv("TARVELA_API", origem.toString().toUtf8());

        int chamadas = 0;
        // Starts as true, so the callback has to report false itself.
        bool confirmado = true;
        Ativacao::consultarEmail(&servico.rede, [&](bool c) {
            ++chamadas;
            confirmado = c;
        });
        QVERIFY(QTest::qWaitFor([&] { return chamadas > 0; }, 20000));
        ApiHttp::usarLimiteMs(0);
        QTest::qWait(50);
        QCOMPARE(chamadas, 1);
        QVERIFY(!confirmado);
        QVERIFY(!Ativacao::emailConfirmado());
        // The stored token is unchanged.
        QCOMPARE(ApiHttp::tokenApi(), token);
        QCOMPARE(outro.quantidade(), 0);
    }

    void verificacaoDeVersao_data()
    {
        QTest::addColumn<QString>("falha");
        for (const QString &falha : falhasDeRede())
            QTest::newRow(qPrintable(falha)) << falha;
    }
    void verificacaoDeVersao()
    {
        QFETCH(QString, falha);
        SiteDownloadFalso site, outro;
        QVERIFY(site.iniciar() && outro.iniciar());
        // outro publishes 9.9, so a request that reached it would announce a new version.
        outro.publicar(QStringLiteral("tarvela"), QStringLiteral("9.9"));
        const QByteArray caminho = SiteDownloadFalso::caminhoDocumento(QStringLiteral("tarvela"));
        const QUrl origem = prepararFalha(site, caminho, falha,
                                          RespostaFalsa::json(200, documentoVersao(QStringLiteral("tarvela"), QStringLiteral("9.9"))),
                                          outro.origem());
        QVERIFY(BrivelVersao::Site::usarOrigemDeTeste(origem));

        BrivelVersao::VersaoNova verificador(&rede_, {QStringLiteral("tarvela"), QStringLiteral("Tarvela"), QStringLiteral("1.0.0")});
        QSignalSpy anuncios(&verificador, &BrivelVersao::VersaoNova::disponivel);
        QElapsedTimer relogio;
        relogio.start();
        verificador.verificar();
        // The check is already running as soon as verificar returns.
        QVERIFY(verificador.emAndamento());
        // Silent, and over: the next scheduled check may run.
        QVERIFY(QTest::qWaitFor([&] { return !verificador.emAndamento(); }, 20000));
        QVERIFY(relogio.elapsed() < 15000);
        // No new version is announced.
        QCOMPARE(anuncios.count(), 0);
        QCOMPARE(outro.quantidade(), 0);
    }
};

// A full application, because the consultation dialog uses widgets.
QTEST_MAIN(TestFalhasDeRede)
#include "test_falhas_de_rede.moc"
