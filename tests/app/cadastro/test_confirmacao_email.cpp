// The e-mail confirmation: the silent status check, the reply rules, and the dialog driven for
// real against the fake maker's service.
#include "cadastro/api_http.h"
#include "cadastro/ativacao.h"
#include "cadastro/ativacao_regras.h"
#include "cadastro/confirmacao_email_dialog.h"
#include "cadastro_no_servico.h"
#include "base/cfg_app.h"
#include "cadastro/confirmacao_email_regras.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "pasta_programa.h"
#include "servico_falso.h"
#include "temporizador.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <functional>

using ConfirmacaoEmail::Reacao;
using ConfirmacaoEmail::Tom;
using Testes::RespostaFalsa;
using Testes::ServicoFalso;

// Registering these two types as metatypes lets them be used as QTest data columns and read back
// with QFETCH in the data-driven tests below.
Q_DECLARE_METATYPE(Testes::RespostaFalsa)
Q_DECLARE_METATYPE(ConfirmacaoEmail::Tom)

namespace {

// QJsonDocument::object() returns an empty object when the text is not valid JSON or its top level
// is not an object, so a typo in a row quietly becomes an empty body.
QJsonObject json(const char *texto)
{
    return QJsonDocument::fromJson(QByteArray(texto)).object();
}

// Builds a fake JSON reply with the given HTTP status; the consultarEmail rows use these as the
// service's answer on the e-mail path.
RespostaFalsa resposta(int status, const char *texto)
{
    return RespostaFalsa::json(status, QByteArray(texto));
}

// Expected address line. The tests fill %1 with the bold, masked address, or with the fallback "o
// seu e-mail" when none is known, and %2 with either nothing or kAteLa.
const QString kEndereco = QStringLiteral("📧 Enviamos um e-mail para %1.<br>Abra esse e-mail e clique em <b>Confirmar meu "
                                         "e-mail</b>. Esta janela fecha sozinha quando a confirmação chegar.%2");
// Goes into %2 only when an address that was already confirmed is being replaced: textoEndereco
// with a true second argument, or a status answer that has email_confirmado true and also a
// pendente object.
const QString kAteLa = QStringLiteral("<br><br>Até lá, continua valendo o e-mail atual.");
// The watch timer in abrir starts the closing clock when the status line equals this text exactly,
// so the dialog's confirmed text and this constant must match character for character.
const QString kConfirmado = QStringLiteral("✅ E-mail confirmado! O cadastro está completo.");
// The dialog may append a validity suffix to this text, so the dialog tests wait for it with
// startsWith rather than an exact match.
const QString kAguardando = QStringLiteral("⏳ Aguardando você clicar no link do e-mail...");
const QString kVenceu = QStringLiteral("O link do e-mail venceu ou não foi enviado. Clique em <b>Reenviar o e-mail</b>.");
// aoCodigo and aoReenvio both return this text for status 0, which is how the tests mark that no
// reply came.
const QString kSemConexao = QStringLiteral("Sem conexão com o servidor. Confira a internet e tente de novo.");

// The widgets of the open confirmation dialog.
struct Dialogo {
    // QPointer turns null once the dialog is destroyed. qobject_cast also gives null if the widget
    // handed in is not a QDialog, and abrir checks for that.
    QPointer<QDialog> janela;
    QLabel *endereco = nullptr;
    QLabel *situacao = nullptr;
    QLineEdit *codigo = nullptr;
    QPushButton *confirmarCodigo = nullptr;
    QPushButton *reenviar = nullptr;
    QPushButton *corrigir = nullptr;
    QPushButton *fechar = nullptr;
    QTimer *consulta = nullptr;
    QTimer *reabilitar = nullptr;

    explicit Dialogo(QWidget *w) : janela(qobject_cast<QDialog *>(w))
    {
        endereco = w->findChild<QLabel *>(QStringLiteral("endereco"));
        situacao = w->findChild<QLabel *>(QStringLiteral("situacao"));
        codigo = w->findChild<QLineEdit *>(QStringLiteral("codigo"));
        confirmarCodigo = w->findChild<QPushButton *>(QStringLiteral("confirmarCodigo"));
        reenviar = w->findChild<QPushButton *>(QStringLiteral("reenviar"));
        corrigir = w->findChild<QPushButton *>(QStringLiteral("corrigir"));
        fechar = w->findChild<QPushButton *>(QStringLiteral("fechar"));
        // These two timers are the periodic status check and the re-enabling of the resend button.
        // The tests stop them, or fire them through Testes::disparar, instead of waiting out their
        // intervals.
        consulta = w->findChild<QTimer *>(QStringLiteral("consultaPeriodica"));
        reabilitar = w->findChild<QTimer *>(QStringLiteral("reabilitarReenvio"));
    }
};

// Carries the outcome out of abrir. confirmado is what ConfirmacaoEmailDialog::abrir returned and
// corrigir is its out-parameter; a -1 left in resultado or fechouEmMs means the finished signal
// never fired or the clock never started.
struct Saida {
    bool confirmado = false;
    bool corrigir = false;
    int resultado = -1;      // QDialog::finished
    qint64 fechouEmMs = -1;  // since the confirmation showed, when it closed itself
};

} // namespace

// init builds a fresh Testes::ComServico for each test and cleanup drops it, so servico_ and rede_
// are valid only inside a single test function.
class TestConfirmacaoEmail : public QObject
{
    Q_OBJECT

    std::unique_ptr<Testes::ComServico> ambiente_;
    // Non-owning pointers into ambiente_; they are set in init.
    ServicoFalso *servico_ = nullptr;
    QNetworkAccessManager *rede_ = nullptr;

    // Precondition for most dialog tests: the registration succeeded and left the e-mail waiting
    // for confirmation.
    bool registrar() { return Testes::cadastrar() && Ativacao::emailPendente(); }

    // Opens the dialog, runs `acao` inside it, and closes it by hand if the action left it
    // open past `limiteMs` (a failed check must not hang the test).
    Saida abrir(std::function<void(Dialogo &)> acao, int limiteMs = 15000)
    {
        // saida is captured by reference in lambdas that can only run while
        // ConfirmacaoEmailDialog::abrir has not yet returned, which is before this function
        // returns.
        Saida saida;
        // The clock starts invalid, so fechouEmMs stays -1 unless the confirmed text was seen
        // before the dialog finished. The lambdas capture the pointer by value, and it is deleted
        // once the dialog call has returned.
        QElapsedTimer *relogio = new QElapsedTimer;
        // The hook receives the dialog widget once it is open, and the whole test action runs
        // inside it, before ConfirmacaoEmailDialog::abrir returns.
        Testes::aoAbrirModal([&, relogio](QWidget *w) {
            Dialogo d(w);
            // QVERIFY returns only from this lambda, not from the test function.
            QVERIFY(d.janela);
            // Records the finish code and, when the clock is running, the milliseconds between the
            // confirmed text first appearing and the close. confirmadoPeloLink expects that
            // interval to fall between 1800 and 4000 ms.
            connect(d.janela, &QDialog::finished, this, [&, relogio](int r) {
                saida.resultado = r;
                if (relogio->isValid())
                    saida.fechouEmMs = relogio->elapsed();
            });
            // Giving the dialog as the context object means the pending reject is dropped if the
            // dialog is destroyed before limiteMs is reached.
            QTimer::singleShot(limiteMs, d.janela, &QDialog::reject);
            // Starts the clock when the confirmation is shown.
            auto *vigia = new QTimer(d.janela);
            // d is captured by value, which copies its pointers. The timer is a child of the
            // dialog, so it goes away together with the widgets it reads.
            connect(vigia, &QTimer::timeout, d.janela, [relogio, d] {
                // The clock starts only on the first poll that sees kConfirmado. Later polls find
                // it already valid and leave it running.
                if (!relogio->isValid() && d.situacao->text() == kConfirmado)
                    relogio->start();
            });
            vigia->start(5);
            // The action runs synchronously. The QTRY macros inside it spin the event loop, and
            // that is what lets the dialog's network replies and timers be processed.
            acao(d);
        });
        // The confirmed flag and the "correct" flag both come straight from the dialog's own entry
        // point; the widget checks happen in the hook above.
        saida.confirmado = ConfirmacaoEmailDialog::abrir(nullptr, &saida.corrigir);
        delete relogio;
        return saida;
    }

private Q_SLOTS:
    // Each test gets its own fake service and network manager. If the environment does not report
    // itself ready, the test fails here before anything else runs.
    void init()
    {
        ambiente_ = std::make_unique<Testes::ComServico>();
        QVERIFY(ambiente_->pronto());
        servico_ = &ambiente_->servico;
        rede_ = &ambiente_->rede;
    }
    void cleanup()
    {
        // Destroying the environment leaves servico_ and rede_ dangling until the next init.
        ambiente_.reset();
    }
    // Runs once after every test function has finished.
    void cleanupTestCase() { Testes::limparDados(); }

    // --- plain rules ---------------------------------------------------------------------------

    void estilos()
    {
        // The three tones share one stylesheet layout and differ only in the RGB colour. The
        // background uses 0.14 alpha and the border 0.5.
        QCOMPARE(ConfirmacaoEmail::estilo(Tom::Verde),
                 QStringLiteral("QLabel { background: rgba(47, 158, 68, 0.14); border: 1px solid rgba(47, 158, 68, 0.5); "
                                "border-radius: 8px; padding: 6px 10px; }"));
        QCOMPARE(ConfirmacaoEmail::estilo(Tom::Vermelho),
                 QStringLiteral("QLabel { background: rgba(214, 69, 69, 0.14); border: 1px solid rgba(214, 69, 69, 0.5); "
                                "border-radius: 8px; padding: 6px 10px; }"));
        QCOMPARE(ConfirmacaoEmail::estilo(Tom::Ambar),
                 QStringLiteral("QLabel { background: rgba(176, 137, 0, 0.14); border: 1px solid rgba(176, 137, 0, 0.5); "
                                "border-radius: 8px; padding: 6px 10px; }"));
    }

    void textoEndereco()
    {
        // An empty address falls back to the generic "o seu e-mail", and with false the second
        // placeholder stays empty.
        QCOMPARE(ConfirmacaoEmail::textoEndereco(QString(), false), kEndereco.arg("o seu e-mail", QString()));
        // A given address is HTML-escaped (<, > and & become entities) before it is wrapped in
        // bold, and true appends kAteLa.
        QCOMPARE(ConfirmacaoEmail::textoEndereco(QStringLiteral("a<b>&c@x.com"), true),
                 kEndereco.arg("<b>a&lt;b&gt;&amp;c@x.com</b>", kAteLa));
    }

    // Every row is measured from one fixed UTC instant. Waits shorter than 5 s, including times
    // already past, become 5000 ms. 30 min gives 1800 × 1000 = 1800000 ms. Anything beyond one
    // hour is capped at 3600000. An absent or unreadable value gives the 600000 ms default.
    void esperaParaReenviar_data()
    {
        QTest::addColumn<QString>("quando");
        QTest::addColumn<int>("ms");
        const QDateTime agora = QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
        QTest::newRow("2 s adiante") << agora.addSecs(2).toString(Qt::ISODate) << 5000;
        QTest::newRow("ja passou") << agora.addSecs(-60).toString(Qt::ISODate) << 5000;
        QTest::newRow("30 min") << agora.addSecs(1800).toString(Qt::ISODate) << 1800000;
        QTest::newRow("1 h exata") << agora.addSecs(3600).toString(Qt::ISODate) << 3600000;
        QTest::newRow("2 dias") << agora.addDays(2).toString(Qt::ISODate) << 3600000;
        // The same moment written with a −3 h offset still lies 600 s ahead, giving 600000 ms;
        // this shows the offset is honoured rather than dropped.
        QTest::newRow("com deslocamento") << agora.addSecs(600).toOffsetFromUtc(-3 * 3600).toString(Qt::ISODate)
                                          << 600000;
        QTest::newRow("ausente") << QString() << 600000;
        QTest::newRow("ilegivel") << "daqui a pouco" << 600000;
    }
    void esperaParaReenviar()
    {
        QFETCH(QString, quando);
        QFETCH(int, ms);
        // Passing the same instant as "now" makes the computed waits exact, so no tolerance is
        // needed here, unlike in aoReenvio.
        QCOMPARE(ConfirmacaoEmail::esperaParaReenviar(quando, QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC)), ms);
    }

    void aoStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("corpo");
        QTest::addColumn<bool>("confirmar");
        QTest::addColumn<Tom>("tom");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("endereco"); // null: unchanged
        // The expiry is one day after the real current time. The expected suffix is built with
        // AtivacaoRegras::horaBr, so the test follows that helper's formatting.
        const QDateTime expira = QDateTime::currentDateTime().addDays(1);
        const QString expiraIso = expira.toUTC().toString(Qt::ISODate);
        const QString ate = QStringLiteral("<br><small>O link vale até ") + AtivacaoRegras::horaBr(expiraIso)
            + QStringLiteral(".</small>");

        // Status 0 stands for no reply: an amber notice that retries, and a null endereco column,
        // meaning the address must stay unchanged.
        QTest::newRow("sem resposta") << 0 << QJsonObject() << false << Tom::Ambar
                                      << "Sem conexão com o servidor agora. Tentando de novo..." << QString();
        // Any status other than 200 gives a red notice with the code, and the body is ignored even
        // when it says the e-mail is confirmed.
        QTest::newRow("500") << 500 << json("{\"email_confirmado\":true}") << false << Tom::Vermelho
                             << "Não foi possível consultar a confirmação (código 500). Tentando de novo..." << QString();
        QTest::newRow("401 local") << 401 << json("{\"erro\":\"token_ausente\"}") << false << Tom::Vermelho
                                   << "Não foi possível consultar a confirmação (código 401). Tentando de novo..."
                                   << QString();
        // Only in this row does the answer confirm. aoStatus returns before the other columns are
        // compared, so they are left empty.
        QTest::newRow("confirmado") << 200 << json("{\"email_confirmado\":true,\"pendente\":null}") << true << Tom::Ambar
                                    << QString() << QString();
        // When pendente is an object, its masked address wins over the top-level "velho", and its
        // expira_em adds the validity suffix.
        QTest::newRow("pendente com validade")
            << 200
            << QJsonObject{{"email_confirmado", false}, {"email_mascarado", "velho"},
                           {"pendente", QJsonObject{{"email_mascarado", "m***@x.com"}, {"expira_em", expiraIso}}}}
            << false << Tom::Ambar << kAguardando + ate << kEndereco.arg("<b>m***@x.com</b>", QString());
        // A pendente object blocks confirmation even when email_confirmado is true; this counts as
        // a change of a confirmed address, and without expira_em no suffix is added.
        QTest::newRow("troca de um confirmado, sem validade")
            << 200 << json("{\"email_confirmado\":true,\"pendente\":{\"email_mascarado\":\"n***@y.com\"}}") << false
            << Tom::Ambar << kAguardando << kEndereco.arg("<b>n***@y.com</b>", kAteLa);
        QTest::newRow("pendente sem endereco") << 200 << json("{\"pendente\":{}}") << false << Tom::Ambar << kAguardando
                                               << kEndereco.arg("o seu e-mail", QString());
        QTest::newRow("venceu") << 200 << json("{\"email_confirmado\":false,\"email_mascarado\":\"m***@x.com\"}")
                                << false << Tom::Vermelho << kVenceu << kEndereco.arg("<b>m***@x.com</b>", QString());
        // A pendente that is not an object is treated as absent. Because the top level has no
        // masked address here, the fallback text is used.
        QTest::newRow("pendente que nao e objeto")
            << 200 << json("{\"email_confirmado\":false,\"pendente\":\"sim\"}") << false << Tom::Vermelho << kVenceu
            << kEndereco.arg("o seu e-mail", QString());
    }
    void aoStatus()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, corpo);
        QFETCH(bool, confirmar);
        QFETCH(Tom, tom);
        QFETCH(QString, texto);
        QFETCH(QString, endereco);
        const Reacao r = ConfirmacaoEmail::aoStatus(status, corpo);
        QCOMPARE(r.confirmar, confirmar);
        if (confirmar)
            return;
        QCOMPARE(r.aviso.tom, tom);
        QCOMPARE(r.aviso.texto, texto);
        // A null expected address means trocarEndereco must be false. isNull is used rather than
        // isEmpty so that a row could still expect an empty address.
        QCOMPARE(r.trocarEndereco, !endereco.isNull());
        QCOMPARE(r.endereco, endereco.isNull() ? QString() : endereco);
    }

    void aoCodigo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("corpo");
        QTest::addColumn<bool>("confirmar");
        QTest::addColumn<QString>("texto");
        // Both 200 and 409 nada_a_confirmar count as confirmed. The second case covers an e-mail
        // that had already been confirmed some other way.
        QTest::newRow("200") << 200 << QJsonObject() << true << QString();
        QTest::newRow("nada a confirmar") << 409 << json("{\"erro\":\"nada_a_confirmar\"}") << true << QString();
        QTest::newRow("sem resposta") << 0 << QJsonObject() << false << kSemConexao;
        // The remaining attempts are shown only when the count is above zero. Zero, a negative
        // number or a missing count all switch to the resend advice.
        QTest::newRow("errado, restam 2") << 422 << json("{\"erro\":\"codigo_errado\",\"tentativas_restantes\":2}") << false
                                          << "Código errado. Confira no e-mail (restam 2 tentativas).";
        const QString semMais = QStringLiteral("Código errado. Clique em <b>Reenviar o e-mail</b> para receber um novo.");
        QTest::newRow("errado, restam 0") << 422 << json("{\"erro\":\"codigo_errado\",\"tentativas_restantes\":0}")
                                          << false << semMais;
        QTest::newRow("errado, negativo") << 422 << json("{\"erro\":\"codigo_errado\",\"tentativas_restantes\":-1}")
                                          << false << semMais;
        QTest::newRow("errado, sem contagem") << 422 << json("{\"erro\":\"codigo_errado\"}") << false << semMais;
        QTest::newRow("expirado") << 410 << json("{\"erro\":\"codigo_expirado\"}") << false
                                  << "O código venceu (vale 24 horas). Clique em <b>Reenviar o e-mail</b>.";
        QTest::newRow("esgotado") << 429 << json("{\"erro\":\"codigo_esgotado\"}") << false
                                  << "Foram muitas tentativas erradas. Clique em <b>Reenviar o e-mail</b> para receber um "
                                     "código novo.";
        // Statuses without a specific rule, 401 included, give a generic message carrying the
        // code.
        QTest::newRow("outro") << 503 << json("{\"erro\":\"manutencao\"}") << false
                               << "Não foi possível confirmar agora (código 503).";
        QTest::newRow("401 local") << 401 << json("{\"erro\":\"token_ausente\"}") << false
                                   << "Não foi possível confirmar agora (código 401).";
    }
    void aoCodigo()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, corpo);
        QFETCH(bool, confirmar);
        QFETCH(QString, texto);
        const Reacao r = ConfirmacaoEmail::aoCodigo(status, corpo);
        QCOMPARE(r.confirmar, confirmar);
        if (!confirmar) {
            // Every refused code gives a red notice and never asks for the address to change.
            QCOMPARE(r.aviso.tom, Tom::Vermelho);
            QCOMPARE(r.aviso.texto, texto);
            QVERIFY(!r.trocarEndereco);
        }
    }

    void aoReenvio_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("corpo");
        QTest::addColumn<bool>("confirmar");
        QTest::addColumn<Tom>("tom");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("habilitar");
        QTest::addColumn<int>("esperaMs");
        // daquiA2s lies two seconds after the real current time, so the expected wait is the 5000
        // ms floor. hora is formatted against the same agora so that its text matches.
        const QDateTime agora = QDateTime::currentDateTime();
        const QString daquiA2s = agora.addSecs(2).toUTC().toString(Qt::ISODate);
        const QString hora = AtivacaoRegras::horaBr(daquiA2s, agora);
        // On a resend, 409 also counts as confirmed, and the other columns are then left
        // unchecked.
        QTest::newRow("nada a confirmar") << 409 << json("{\"erro\":\"nada_a_confirmar\"}") << true << Tom::Verde
                                          << QString() << false << -1;
        // Only a successful resend clears the typed code and replaces the address line; aoReenvio
        // checks both from the status alone.
        QTest::newRow("200") << 200 << json("{\"email_mascarado\":\"m***@x.com\"}") << false << Tom::Verde
                             << "✅ Enviamos um e-mail novo. Use o link desse e-mail (o anterior deixou de valer)." << true
                             << -1;
        QTest::newRow("muitos, 2 s") << 429
                                     << QJsonObject{{"erro", "muitos_reenvios"}, {"tentar_depois_em", daquiA2s}} << false
                                     << Tom::Ambar
                                     << "Você já pediu vários envios. Poderá pedir de novo a partir de " + hora + "."
                                     << false << 5000;
        // Without a readable tentar_depois_em, the text leaves out the time and the wait falls
        // back to 600000 ms.
        QTest::newRow("muitos, sem hora") << 429 << json("{\"erro\":\"muitos_reenvios\"}") << false << Tom::Ambar
                                          << "Você já pediu vários envios. Aguarde um pouco para pedir de novo." << false
                                          << 600000;
        QTest::newRow("muitos, hora ilegivel")
            << 429 << json("{\"erro\":\"muitos_reenvios\",\"tentar_depois_em\":\"logo\"}") << false << Tom::Ambar
            << "Você já pediu vários envios. Aguarde um pouco para pedir de novo." << false << 600000;
        // An error other than throttling gives a red notice and re-enables the button at once,
        // with no timed wait (-1).
        QTest::newRow("email falhou") << 502 << json("{\"erro\":\"email_falhou\"}") << false << Tom::Vermelho
                                      << "O e-mail não pôde ser enviado agora. Tente de novo em alguns minutos." << true
                                      << -1;
        QTest::newRow("sem resposta") << 0 << QJsonObject() << false << Tom::Vermelho << kSemConexao << true << -1;
        QTest::newRow("outro") << 500 << QJsonObject() << false << Tom::Vermelho
                               << "Não foi possível reenviar agora (código 500). Tente de novo em instantes." << true
                               << -1;
    }
    void aoReenvio()
    {
        QFETCH(int, status);
        QFETCH(QJsonObject, corpo);
        QFETCH(bool, confirmar);
        QFETCH(Tom, tom);
        QFETCH(QString, texto);
        QFETCH(bool, habilitar);
        QFETCH(int, esperaMs);
        const Reacao r = ConfirmacaoEmail::aoReenvio(status, corpo);
        QCOMPARE(r.confirmar, confirmar);
        if (confirmar)
            return;
        QCOMPARE(r.aviso.tom, tom);
        QCOMPARE(r.aviso.texto, texto);
        QCOMPARE(r.habilitarReenvio, habilitar);
        // Throttling waits between 5 s and 1 h (computed, never slept here).
        QVERIFY(qAbs(r.esperaMs - esperaMs) <= (esperaMs > 0 && esperaMs < 600000 ? 1000 : 0));
        QCOMPARE(r.limparCodigo, status == 200);
        QCOMPARE(r.trocarEndereco, status == 200);
        if (status == 200)
            QCOMPARE(r.endereco, kEndereco.arg("<b>m***@x.com</b>", QString()));
    }

    // A five-digit code is refused and a six-digit one accepted. A true first argument refuses
    // even six digits.
    void podeConfirmarCodigo()
    {
        QVERIFY(!ConfirmacaoEmail::podeConfirmarCodigo(false, QStringLiteral("12345")));
        QVERIFY(ConfirmacaoEmail::podeConfirmarCodigo(false, QStringLiteral("123456")));
        QVERIFY(!ConfirmacaoEmail::podeConfirmarCodigo(true, QStringLiteral("123456")));
    }

    // --- the silent status check --------------------------------------------------------------

    void consultarEmail_data()
    {
        // antes is the locally stored flag before the check and depois the flag expected after it;
        // the callback must receive depois too.
        QTest::addColumn<RespostaFalsa>("resposta");
        QTest::addColumn<bool>("antes");
        QTest::addColumn<bool>("depois");
        // Only a JSON boolean true with pendente null or absent confirms. A pendente object, or
        // the string "true", leaves the flag false.
        QTest::newRow("confirmado") << resposta(200, "{\"email_confirmado\":true,\"pendente\":null}") << false << true;
        QTest::newRow("confirmado sem pendente") << resposta(200, "{\"email_confirmado\":true}") << false << true;
        QTest::newRow("confirmado com troca") << resposta(200, "{\"email_confirmado\":true,\"pendente\":{}}") << true
                                              << false;
        QTest::newRow("nao confirmado") << resposta(200, "{\"email_confirmado\":false}") << true << false;
        QTest::newRow("texto nao e verdade") << resposta(200, "{\"email_confirmado\":\"true\"}") << true << false;
        // A 500 or a missing reply keeps whatever flag was stored, whatever the body says.
        QTest::newRow("500 nao muda (confirmado)") << resposta(500, "{\"email_confirmado\":false}") << true << true;
        QTest::newRow("500 nao muda (pendente)") << resposta(500, "{\"email_confirmado\":true}") << false << false;
        QTest::newRow("sem resposta nao muda") << RespostaFalsa::fecharSemResponder() << true << true;
    }
    void consultarEmail()
    {
        QFETCH(RespostaFalsa, resposta);
        QFETCH(bool, antes);
        QFETCH(bool, depois);
        // A token has to be stored for the check to reach the service; consultarEmailSemToken
        // covers the case without one.
        ApiHttp::gravarToken(QStringLiteral("tk"));
        Ativacao::gravarEmailConfirmado(antes);
        servico_->forcar(ServicoFalso::caminhoEmail(), resposta);
        int chamadas = 0;
        // recebido starts as the opposite of the expected value, so matching afterwards proves the
        // callback set it.
        bool recebido = !depois;
        Ativacao::consultarEmail(rede_, [&](bool confirmado) {
            ++chamadas;
            recebido = confirmado;
        });
        // The reply arrives asynchronously; the callback has to run exactly once.
        QTRY_COMPARE(chamadas, 1);
        QCOMPARE(recebido, depois);
        QCOMPARE(Ativacao::emailConfirmado(), depois);
        QCOMPARE(servico_->ultimo().metodo, QByteArray("GET"));
        QCOMPARE(servico_->ultimo().alvo, ServicoFalso::caminhoEmail());
        QVERIFY(servico_->ultimo().corpo.isEmpty());
    }

    // Here no token is stored. The callback runs synchronously with the stored flag, which is why
    // QCOMPARE is used rather than QTRY, and no request reaches the service.
    void consultarEmailSemToken()
    {
        Ativacao::gravarEmailConfirmado(true);
        int chamadas = 0;
        bool recebido = false;
        Ativacao::consultarEmail(rede_, [&](bool c) {
            ++chamadas;
            recebido = c;
        });
        QCOMPARE(chamadas, 1);
        QVERIFY(recebido);
        QCOMPARE(servico_->quantidade(), 0);
    }

    // --- the dialog ----------------------------------------------------------------------------

    void dialogoMontado()
    {
        QVERIFY(registrar());
        // The first status answer never comes, so the opening state stays on screen.
        servico_->forcar(ServicoFalso::caminhoEmail(), RespostaFalsa::semResposta());
        const Saida s = abrir([&](Dialogo &d) {
            QCOMPARE(d.janela->windowTitle(), QStringLiteral("Confirme o seu e-mail"));
            QVERIFY(d.janela->isModal());
            auto *intro = d.janela->findChild<QLabel *>(QStringLiteral("introducao"));
            QCOMPARE(intro->minimumWidth(), 560);
            // Before any answer arrives, the address line uses the generic fallback and the status
            // line shows the amber "consulting" notice.
            QCOMPARE(d.endereco->text(), kEndereco.arg("o seu e-mail", QString()));
            QCOMPARE(d.situacao->text(), QStringLiteral("⏳ Consultando o servidor..."));
            QCOMPARE(d.situacao->styleSheet(), ConfirmacaoEmail::estilo(Tom::Ambar));
            QVERIFY(servico_->esperarPedidos(2)); // the registration, then the first check
            QCOMPARE(servico_->ultimo().alvo, ServicoFalso::caminhoEmail());
            // The status check repeats every 10 s. Firing it by hand must produce a third request
            // without waiting.
            QCOMPARE(d.consulta->interval(), 10000);
            QVERIFY(d.consulta->isActive());
            Testes::disparar(d.consulta);
            QVERIFY(servico_->esperarPedidos(3));

            QCOMPARE(d.codigo->maxLength(), 6);
            QCOMPARE(d.codigo->width(), 90);
            QCOMPARE(d.codigo->placeholderText(), QStringLiteral("000000"));
            QVERIFY(!d.confirmarCodigo->isEnabled());
            // Characters that are not digits are dropped, so "12a3b45" becomes "12345", and the
            // button stays disabled until the sixth digit.
            QTest::keyClicks(d.codigo, QStringLiteral("12a3b45"));
            QCOMPARE(d.codigo->text(), QStringLiteral("12345"));
            QVERIFY(!d.confirmarCodigo->isEnabled());
            QTest::keyClicks(d.codigo, QStringLiteral("67"));
            QCOMPARE(d.codigo->text(), QStringLiteral("123456"));
            QVERIFY(d.confirmarCodigo->isEnabled());
            // Going back to five digits disables the button again.
            QTest::keyClick(d.codigo, Qt::Key_Backspace);
            QVERIFY(!d.confirmarCodigo->isEnabled());
            QCOMPARE(d.confirmarCodigo->toolTip(), QStringLiteral("Confirma o e-mail pelo código de 6 dígitos que veio no e-mail."));
            QCOMPARE(d.reenviar->toolTip(), QStringLiteral("Manda um e-mail novo. O link e o código anteriores deixam de valer."));
            QVERIFY(d.corrigir->toolTip().startsWith(QStringLiteral("Volta ao Meu cadastro para trocar o e-mail.")));
            QVERIFY(d.fechar->toolTip().startsWith(QStringLiteral("O programa continua funcionando.")));
            // Enter in the code field does not close the dialog.
            QTest::keyClick(d.codigo, Qt::Key_Return);
            QVERIFY(d.janela->isVisible());
            // Closing by hand rejects the dialog, and the e-mail stays pending.
            d.fechar->click();
        });
        QVERIFY(!s.confirmado);
        QVERIFY(!s.corrigir);
        QCOMPARE(s.resultado, int(QDialog::Rejected));
        QVERIFY(Ativacao::emailPendente());
    }

    // Pending, then the user clicks the mailed link: the next check confirms and the dialog
    // closes itself 2 s later.
    void confirmadoPeloLink()
    {
        QVERIFY(registrar());
        const Saida s = abrir([&](Dialogo &d) {
            QTRY_VERIFY(d.situacao->text().startsWith(kAguardando));
            // The expiry is read from the fake service's pending record, so the expected suffix
            // uses the same time the dialog received.
            const QString expira = servico_->instalacoes().first().pendente->expiraEm.toString(Qt::ISODate);
            QCOMPARE(d.situacao->text(), kAguardando + QStringLiteral("<br><small>O link vale até ")
                                             + AtivacaoRegras::horaBr(expira) + QStringLiteral(".</small>"));
            QCOMPARE(d.endereco->text(), kEndereco.arg("<b>m***@exemplo.com.br</b>", QString()));
            // The longer texts of the answer fit: the dialog grew to what its wrapped labels need.
            QTRY_VERIFY(d.janela->height() >= d.janela->layout()->totalHeightForWidth(d.janela->width()));
            QVERIFY(d.situacao->height() >= d.situacao->heightForWidth(d.situacao->width()));

            // Opening the link confirms on the service side only. The dialog finds out at its next
            // check, which the test fires at once.
            QVERIFY(servico_->abrirLink(servico_->ultimoEmail().link));
            Testes::disparar(d.consulta);
            QTRY_COMPARE(d.situacao->text(), kConfirmado);
            QCOMPARE(d.situacao->styleSheet(), ConfirmacaoEmail::estilo(Tom::Verde));
            // After confirmation the checks stop, resending and code entry are disabled, and the
            // local setting email_confirmado becomes "1".
            QVERIFY(!d.consulta->isActive());
            QVERIFY(!d.reenviar->isEnabled());
            QVERIFY(!d.confirmarCodigo->isEnabled());
            QVERIFY(!d.codigo->isEnabled());
            QCOMPARE(CfgApp::valor(QStringLiteral("email_confirmado")), QStringLiteral("1"));
            // A later check changes nothing.
            const int antes = servico_->quantidade();
            Testes::disparar(d.consulta);
            QVERIFY(servico_->esperarPedidos(antes + 1));
            // The short wait lets the extra reply be processed before the text is compared again.
            QTest::qWait(50);
            QCOMPARE(d.situacao->text(), kConfirmado);
        });
        QVERIFY(s.confirmado);
        QVERIFY(!s.corrigir);
        QCOMPARE(s.resultado, int(QDialog::Accepted));
        // The dialog closes itself about 2 s after the confirmed text. The 1800–4000 ms window
        // leaves room for the 5 ms polling and for scheduling delays.
        QVERIFY2(s.fechouEmMs >= 1800 && s.fechouEmMs < 4000, qPrintable(QString::number(s.fechouEmMs)));
        QVERIFY(!Ativacao::emailPendente());
    }

    // A wrong code shows the attempts left; the right one confirms; closing by hand within the
    // 2 s still counts as confirmed.
    void codigoErradoDepoisCerto()
    {
        // With three attempts per code, one wrong try leaves two, which matches the expected
        // message.
        servico_->tentativasPorCodigo = 3;
        QVERIFY(registrar());
        const QString certo = servico_->ultimoEmail().codigo;
        // The wrong code only needs to differ from the mailed one, so the test picks whichever of
        // two fixed codes does.
        const QString errado = certo == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        const Saida s = abrir([&](Dialogo &d) {
            QTRY_VERIFY(d.situacao->text().startsWith(kAguardando));
            d.consulta->stop(); // the test drives the checks itself
            QTest::keyClicks(d.codigo, errado);
            QTest::mouseClick(d.confirmarCodigo, Qt::LeftButton);
            // The button stays disabled while the request is in flight and is enabled again once
            // the refusal comes back.
            QVERIFY(!d.confirmarCodigo->isEnabled());
            QTRY_COMPARE(d.situacao->text(), QStringLiteral("Código errado. Confira no e-mail (restam 2 tentativas)."));
            QCOMPARE(d.situacao->styleSheet(), ConfirmacaoEmail::estilo(Tom::Vermelho));
            QVERIFY(d.confirmarCodigo->isEnabled());
            // The code is sent as a JSON object with a single codigo field.
            QCOMPARE(QJsonDocument::fromJson(servico_->ultimo().corpo).object(), (QJsonObject{{"codigo", errado}}));
            QCOMPARE(servico_->ultimo().alvo, ServicoFalso::caminhoConfirmar());

            d.codigo->clear();
            QTest::keyClicks(d.codigo, certo);
            // Return in the code field submits the code, while in dialogoMontado the same key left
            // the dialog open.
            QTest::keyClick(d.codigo, Qt::Key_Return);
            QTRY_COMPARE(d.situacao->text(), kConfirmado);
            d.fechar->click();
        });
        QVERIFY(s.confirmado);
        QCOMPARE(s.resultado, int(QDialog::Rejected));
        // Closing by hand gives Rejected, yet confirmado is still true. A time below 1800 ms shows
        // the close came before the automatic one.
        QVERIFY(s.fechouEmMs < 1800);
        QVERIFY(Ativacao::emailConfirmado());
    }

    // Confirmed elsewhere (by the link) before the code arrived.
    void nadaAConfirmarConfirma()
    {
        QVERIFY(registrar());
        const Saida s = abrir([&](Dialogo &d) {
            QTRY_VERIFY(d.situacao->text().startsWith(kAguardando));
            d.consulta->stop(); // the test drives the checks itself
            // The link confirms on the service first, so any six digits get 409 nada_a_confirmar,
            // and the dialog treats that as confirmed and closes itself with Accepted.
            QVERIFY(servico_->abrirLink(servico_->ultimoEmail().link));
            QTest::keyClicks(d.codigo, QStringLiteral("123456"));
            d.confirmarCodigo->click();
            QTRY_COMPARE(d.situacao->text(), kConfirmado);
            QCOMPARE(servico_->ultimo().alvo, ServicoFalso::caminhoConfirmar());
        });
        QVERIFY(s.confirmado);
        QCOMPARE(s.resultado, int(QDialog::Accepted));
    }

    void reenvio()
    {
        QVERIFY(registrar());
        const QString primeiro = servico_->ultimoEmail().codigo;
        // One resend is allowed, and after that the service throttles for 2 s. The dialog raises
        // that wait to its 5 s floor.
        servico_->limiteReenvios = 1;
        servico_->esperaReenviosMs = 2000;
        // Kept outside the dialog so the test can check, after the close, that the re-enable timer
        // was destroyed with it.
        QPointer<QTimer> reabilitar;
        const Saida s = abrir([&](Dialogo &d) {
            reabilitar = d.reabilitar;
            QTRY_VERIFY(d.situacao->text().startsWith(kAguardando));
            d.consulta->stop(); // the test drives the checks itself
            // The partly typed code must be cleared by the successful resend.
            QTest::keyClicks(d.codigo, QStringLiteral("99"));
            d.reenviar->click();
            QVERIFY(!d.reenviar->isEnabled());
            QTRY_VERIFY(d.reenviar->isEnabled());
            QCOMPARE(d.situacao->text(),
                     QStringLiteral("✅ Enviamos um e-mail novo. Use o link desse e-mail (o anterior deixou de valer)."));
            QCOMPARE(d.situacao->styleSheet(), ConfirmacaoEmail::estilo(Tom::Verde));
            QCOMPARE(d.codigo->text(), QString());
            QCOMPARE(d.endereco->text(), kEndereco.arg("<b>m***@exemplo.com.br</b>", QString()));
            QCOMPARE(servico_->emails().size(), 2);
            // A resend sends an empty JSON object as its body.
            QCOMPARE(servico_->ultimo().corpo, QByteArray("{}"));

            // The second resend is throttled until two seconds from now: the wait is 5 s.
            d.reenviar->click();
            QTRY_VERIFY(d.situacao->text().startsWith(QStringLiteral("Você já pediu vários envios. Poderá pedir de novo a partir de ")));
            QCOMPARE(d.situacao->styleSheet(), ConfirmacaoEmail::estilo(Tom::Ambar));
            QVERIFY(!d.reenviar->isEnabled());
            // The 5 s re-enable timer is fired by hand; doing so turns the button back on
            // immediately.
            QVERIFY(d.reabilitar->isActive());
            QCOMPARE(d.reabilitar->interval(), 5000);
            Testes::disparar(d.reabilitar);
            QVERIFY(d.reenviar->isEnabled());

            // Throttled again, and closed while waiting.
            d.reenviar->click();
            QTRY_VERIFY(d.reabilitar->isActive());
            d.fechar->click();
        });
        QVERIFY(!s.confirmado);
        // The throttled requests mailed nothing; the one resend replaced the code.
        QCOMPARE(servico_->emails().size(), 2);
        // The code pending on the service is the one in the last e-mail, while the first e-mail
        // kept the code from the registration.
        QVERIFY(servico_->instalacoes().first().pendente->codigo == servico_->ultimoEmail().codigo);
        QVERIFY(servico_->emails().first().codigo == primeiro);
        // The pending re-enabling went away with the dialog.
        QVERIFY(!reabilitar);
    }

    void reenvioQueFalha()
    {
        QVERIFY(registrar());
        // Every attempt to send mail fails, so the resend gets email_falhou. The button stays
        // enabled, and no re-enable timer is started.
        servico_->falharEmail = true;
        const Saida s = abrir([&](Dialogo &d) {
            QTRY_VERIFY(d.situacao->text().startsWith(kAguardando));
            d.consulta->stop(); // the test drives the checks itself
            d.reenviar->click();
            QTRY_COMPARE(d.situacao->text(),
                         QStringLiteral("O e-mail não pôde ser enviado agora. Tente de novo em alguns minutos."));
            QVERIFY(d.reenviar->isEnabled());
            QVERIFY(!d.reabilitar->isActive());
            d.fechar->click();
        });
        QVERIFY(!s.confirmado);
    }

    // Failures only change the status line; the checks go on.
    void consultaComFalhasContinua()
    {
        QVERIFY(registrar());
        // A 500 with no body changes only the status line; the periodic check stays active.
        servico_->forcar(ServicoFalso::caminhoEmail(), ServicoFalso::semCorpo(500));
        const Saida s = abrir([&](Dialogo &d) {
            QTRY_COMPARE(d.situacao->text(),
                         QStringLiteral("Não foi possível consultar a confirmação (código 500). Tentando de novo..."));
            QVERIFY(d.consulta->isActive());
            d.consulta->stop(); // the test drives the checks itself
            // Closing without a reply is seen as status 0, the "no connection" case.
            servico_->forcar(ServicoFalso::caminhoEmail(), RespostaFalsa::fecharSemResponder());
            Testes::disparar(d.consulta);
            QTRY_COMPARE(d.situacao->text(), QStringLiteral("Sem conexão com o servidor agora. Tentando de novo..."));
            // Dropping the forced reply lets the service answer normally again. Expiring the
            // pending confirmation makes the next check show kVenceu and makes the old code get
            // the expired-code reply.
            servico_->liberar(ServicoFalso::caminhoEmail());
            servico_->vencerPendentes();
            Testes::disparar(d.consulta);
            QTRY_COMPARE(d.situacao->text(), kVenceu);
            QCOMPARE(d.endereco->text(), kEndereco.arg("<b>m***@exemplo.com.br</b>", QString()));
            // An out-of-date code is refused as such.
            QTest::keyClicks(d.codigo, servico_->ultimoEmail().codigo);
            d.confirmarCodigo->click();
            QTRY_COMPARE(d.situacao->text(),
                         QStringLiteral("O código venceu (vale 24 horas). Clique em <b>Reenviar o e-mail</b>."));
            d.fechar->click();
        });
        QVERIFY(!s.confirmado);
        QVERIFY(Ativacao::emailPendente());
    }

    // An installation the service knows but never mailed (the demo's database from an earlier
    // run): the link "expired"; a resend starts a confirmation that the code then completes.
    void semConfirmacaoEmAndamento()
    {
        // The service adopts an installation that has a token and an address but no pending
        // confirmation, so the first check reports the link as expired.
        ApiHttp::gravarToken(QStringLiteral("tk_antigo"));
        ServicoFalso::Instalacao antiga;
        antiga.token = QStringLiteral("tk_antigo");
        antiga.instalacaoId = Ativacao::instalacaoId();
        antiga.email = QStringLiteral("joao@exemplo.com");
        servico_->adotar(antiga);
        const Saida s = abrir([&](Dialogo &d) {
            QTRY_COMPARE(d.situacao->text(), kVenceu);
            d.consulta->stop(); // the test drives the checks itself
            d.reenviar->click();
            QTRY_VERIFY(d.situacao->text().startsWith(QStringLiteral("✅ Enviamos um e-mail novo.")));
            // The resend goes to the address the service has stored, and its code completes the
            // confirmation on that installation's record.
            QCOMPARE(servico_->ultimoEmail().para, QStringLiteral("joao@exemplo.com"));
            QTest::keyClicks(d.codigo, servico_->ultimoEmail().codigo);
            d.confirmarCodigo->click();
            QTRY_COMPARE(d.situacao->text(), kConfirmado);
        });
        QVERIFY(s.confirmado);
        QVERIFY(servico_->instalacao(QStringLiteral("tk_antigo"))->emailConfirmado);
    }

    void corrigir()
    {
        QVERIFY(registrar());
        // "Corrigir" rejects the dialog and sets the out flag, so the caller can go back to the
        // registration form.
        const Saida s = abrir([&](Dialogo &d) { d.corrigir->click(); });
        QVERIFY(!s.confirmado);
        QVERIFY(s.corrigir);
        QCOMPARE(s.resultado, int(QDialog::Rejected));
    }

    // A reply that arrives after the dialog closed is dropped.
    void respostaTardiaIgnorada()
    {
        QVERIFY(registrar());
        // The confirmed reply is delayed by 300 ms and the dialog is closed at once. Waiting 500
        // ms lets the late reply arrive, and it must not mark the e-mail as confirmed locally.
        RespostaFalsa lenta = resposta(200, "{\"email_confirmado\":true,\"pendente\":null}");
        lenta.atrasoMs = 300;
        servico_->forcar(ServicoFalso::caminhoEmail(), lenta);
        const Saida s = abrir([&](Dialogo &d) { d.fechar->click(); });
        QVERIFY(!s.confirmado);
        QTest::qWait(500);
        QVERIFY(Ativacao::emailPendente());
    }
};

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestConfirmacaoEmail)
#include "test_confirmacao_email.moc"
