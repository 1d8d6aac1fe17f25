/*
 * Drives the credit-query dialog end to end against two local fake bureaus, one for the production
 * environment and one for training. It checks what the dialog shows, what it sends and what it
 * hands to the recording callback. initTestCase starts both fakes and points the client's origins
 * at them, init resets their canned answers and request logs before every test, and
 * cleanupTestCase restores the real origins. Each test runs the dialog modally through rodar, acts
 * on its widgets from a callback while it is open, and captures values in local structs so the
 * assertions can run after the modal run returns. Gravacoes logs every call to the recording
 * function and sets its return value, which simulates a successful or a failed recording.
 */
#include "bureau_falso.h"
#include "dialogo_modal.h"
#include "respostas_spc.h"
#include "spc_origens.h"
#include "spc_telas.h"
#include "tela_consulta.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Testes;
namespace Rs = Testes::RespostasSpc;
using ConsultaCredito::Config;
using ConsultaCredito::Consulta;
using ConsultaCreditoTelas::Alvo;

namespace {

// Builds a config with a fixed operator and two product codes. The tests expect 243 for type J
// documents and 227 otherwise, and OPER01 in every Authorization header and status text.
Config configDe(const QString &ambiente)
{
    Config c;
    c.operador = QStringLiteral("OPER01");
    c.produtoPf = QStringLiteral("227");
    c.produtoPj = QStringLiteral("243");
    c.ambiente = ambiente;
    return c;
}

// Template record passed to the dialog; consultaGravada expects fonte and usuario to reach the
// recorded query unchanged.
Consulta modeloCom(const QString &nome)
{
    Consulta m;
    m.nome = nome;
    m.fonte = QStringLiteral("spc");
    m.usuario = QStringLiteral("caixa 2");
    return m;
}

// Everything the recording callback was given, call by call.
struct Gravacoes {
    QList<Consulta> consultas;
    QList<QByteArray> respostas;
    // Value returned to the dialog. The default of 41 lets a test see the callback's id passed
    // through; 0 makes the callback report a failure.
    qint64 devolver = 41;
    QString erro;

    // The lambda captures this, so the Gravacoes must outlive the dialog run. Each call is
    // appended before the result is decided, so failed recordings also show up in consultas.
    ConsultaCreditoTelas::Gravar funcao()
    {
        return [this](const Consulta &c, const QByteArray &r, QString *e) -> qint64 {
            consultas << c;
            respostas << r;
            // The error text is written only on a failure return, and only when the dialog passed
            // an output pointer.
            if (devolver == 0 && e)
                *e = erro;
            return devolver;
        };
    }
};

// The dialog's widgets and its modal run, shared with other tests.
using Tela = TelaConsulta;

// Thin forwarder to the shared modal runner that keeps call sites short; passos runs while the
// dialog is open.
qint64 rodar(const Config &config, const Alvo &alvo, const Consulta &modelo, ConsultaCreditoTelas::Gravar gravar,
             const std::function<void(Tela &)> &passos)
{
    return rodarConsulta(config, alvo, modelo, std::move(gravar), passos);
}

// Expected HTTP Basic header value for the given credentials: operator and password joined by a
// colon and Base64 encoded, compared byte for byte with what the fake received.
QByteArray basic(const QByteArray &operador, const QByteArray &senha)
{
    return "Basic " + (operador + ':' + senha).toBase64();
}

// fromMSecsSinceEpoch yields local time, so the expected consultadoEm string follows the machine's
// time zone.
QString horaDoBureau(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

class TestDialogoConsulta : public QObject
{
    Q_OBJECT

    BureauFalso producao_;
    // Two separate fake servers let the tests prove that a query reaches only the environment it
    // was configured for.
    BureauFalso treinamento_;

    // Any ambiente other than exactly producao maps to the training fake, which matches an empty
    // ambiente being shown as training.
    BureauFalso &bureauDe(const QString &ambiente)
    {
        return ambiente == QLatin1String("producao") ? producao_ : treinamento_;
    }

private Q_SLOTS:
    // Both fakes must be listening before the client is pointed at their origins; a failed start
    // aborts the whole test case.
    void initTestCase()
    {
        QVERIFY(producao_.iniciar());
        QVERIFY(treinamento_.iniciar());
        QVERIFY(ConsultaCredito::usarOrigensDeTeste(producao_.origem(), treinamento_.origem()));
    }

    // Runs before every test and data row. It drops canned and queued answers and the request log,
    // then installs the default handler so unconfigured requests get a training-style answer.
    void init()
    {
        for (BureauFalso *b : {&producao_, &treinamento_}) {
            b->esquecerRespostas();
            b->limparPedidos();
            b->tratarTodos(&Rs::respostaDeTreinamento);
        }
    }

    // Undoes the origin redirection so later code in the process talks to the real origins again.
    void cleanupTestCase() { ConsultaCredito::usarOrigensReais(); }

    // Opens the dialog in production without consulting and reads every visible setting from
    // inside the callback.
    void montagem()
    {
        struct Visto {
            QString titulo, caixa, dicaCaixa, dicaSenha, aviso, estiloAviso, status, formatoData, rotulos;
            bool caixaMarcada = true, calendario = false, senhaOculta = false, rotuloRico = false;
            int larguraMinima = 0;
            QDate data, maxima, aposDataFutura;
            QStringList formas, chaves;
        } v;
        // With no recording function and no click, the run ends with id 0 and neither fake
        // receives a request.
        const qint64 id = rodar(configDe(QStringLiteral("producao")), {QString(), Rs::cpfSemRestricao, "F"},
                                modeloCom(QString()), nullptr, [&v](Tela &t) {
            v.titulo = t.dialogo->windowTitle();
            v.caixa = t.autorizou->text();
            v.caixaMarcada = t.autorizou->isChecked();
            v.dicaCaixa = t.autorizou->toolTip();
            v.dicaSenha = t.senha->toolTip();
            v.senhaOculta = t.senha->echoMode() == QLineEdit::Password;
            v.calendario = t.data->calendarPopup();
            v.formatoData = t.data->displayFormat();
            v.data = t.data->date();
            v.maxima = t.data->maximumDate();
            for (int i = 0; i < t.forma->count(); ++i) {
                v.formas << t.forma->itemText(i);
                v.chaves << t.forma->itemData(i).toString();
            }
            v.rotuloRico = t.conferir->textFormat() == Qt::RichText && t.conferir->wordWrap();
            v.larguraMinima = t.conferir->minimumWidth();
            if (auto *aviso = t.dialogo->findChild<QLabel *>(QStringLiteral("avisoSenha"))) {
                v.aviso = aviso->text();
                v.estiloAviso = aviso->styleSheet();
            }
            v.status = t.status->text();
            // Only labels attached to an input through a buddy are collected, in child order, each
            // followed by a bar.
            for (QLabel *l : t.dialogo->findChildren<QLabel *>()) {
                if (l->buddy())
                    v.rotulos += l->text() + QLatin1Char('|');
            }
            // A date after today is refused by the field itself.
            t.data->setDate(QDate::currentDate().addDays(3));
            // The maximum date is today, so a date three days ahead is clamped and the field still
            // reads today.
            v.aposDataFutura = t.data->date();
        });
        QCOMPARE(id, 0);
        QCOMPARE(v.titulo, QStringLiteral("Consultar crédito no SPC"));
        QCOMPARE(v.caixa, QStringLiteral("A pessoa autorizou esta consulta"));
        QVERIFY(!v.caixaMarcada);
        QCOMPARE(v.dicaCaixa,
                 QStringLiteral("Obrigatório (LGPD e regras do SPC): guarde a autorização assinada ou a mensagem"));
        QCOMPARE(v.dicaSenha, QStringLiteral("A senha de WebService do operador (não é a do site). Não fica gravada."));
        QVERIFY(v.senhaOculta);
        QVERIFY(v.calendario);
        QCOMPARE(v.formatoData, QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(v.data, QDate::currentDate());
        QCOMPARE(v.maxima, QDate::currentDate());
        QCOMPARE(v.aposDataFutura, QDate::currentDate());
        QCOMPARE(v.formas, (QStringList{"Assinou a ficha cadastral / proposta", "Autorizou por e-mail",
                                        "Autorizou por WhatsApp", "Autorizou pessoalmente (por escrito)",
                                        "Outra forma (descrever nas observações da pessoa)"}));
        QCOMPARE(v.chaves, (QStringList{"ficha", "email", "whatsapp", "presencial", "outra"}));
        QCOMPARE(v.rotulos, QStringLiteral("Autorizou em:|Como:|Senha de WebService:|"));
        QVERIFY(v.rotuloRico);
        // Only a lower bound on width is required, so a wider label still passes.
        QVERIFY(v.larguraMinima >= 460);
        QCOMPARE(v.aviso, QStringLiteral("🔒 A senha é usada só nesta consulta e apagada em seguida; não fica gravada."));
        QCOMPARE(v.estiloAviso, QStringLiteral("border: 1px solid #2f9e44; border-radius: 4px; padding: 6px;"));
        QCOMPARE(v.status, QString());
        QCOMPARE(producao_.quantidade() + treinamento_.quantidade(), 0);
    }

    // Rows cover the confirmation summary. A blank name is left out, markup in a name is escaped,
    // a lowercase j is treated as a person with CPF formatting and product 227, and an empty
    // ambiente is shown as training with the no-cost note.
    void conferencia_data()
    {
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("esperado");

        const QString cobrada =
            QStringLiteral("<span style='color:#b08900'><b>Esta consulta é cobrada pela CDL.</b></span>");
        const QString teste = QStringLiteral("Teste: sem custo, com dados de mentira.");
        const QString prod = QStringLiteral("Produção (consultas de verdade, cobradas pela CDL)");
        const QString trei = QStringLiteral("Treinamento (teste: dados de mentira, sem custo)");
        // A name made only of spaces counts as empty, so no Pessoa line appears and the 11 digits
        // are formatted as 529.982.247-25.
        QTest::newRow("pessoa em produção, sem nome")
            << "producao" << "   " << "52998224725" << "F"
            << QStringLiteral("<b>Conferir antes de consultar</b><br><br><b>CPF:</b> 529.982.247-25<br>"
                              "<b>Produto do SPC:</b> 227<br><b>Operador:</b> OPER01<br><b>Ambiente:</b> %1<br><br>%2")
                   .arg(prod, cobrada);
        QTest::newRow("empresa em treinamento, nome com marcação")
            << "treinamento" << "Tintas <Cor> & Cia" << "11222333000181" << "J"
            << QStringLiteral("<b>Conferir antes de consultar</b><br><br><b>Pessoa:</b> Tintas &lt;Cor&gt; &amp; Cia<br>"
                              "<b>CNPJ:</b> 11.222.333/0001-81<br><b>Produto do SPC:</b> 243<br><b>Operador:</b> OPER01"
                              "<br><b>Ambiente:</b> %1<br><br>%2")
                   .arg(trei, teste);
        QTest::newRow("tipo minúsculo é pessoa, ambiente vazio é treinamento")
            << "" << "Ana" << "52998224725" << "j"
            << QStringLiteral("<b>Conferir antes de consultar</b><br><br><b>Pessoa:</b> Ana<br><b>CPF:</b> 529.982.247-25"
                              "<br><b>Produto do SPC:</b> 227<br><b>Operador:</b> OPER01<br><b>Ambiente:</b> %1<br><br>%2")
                   .arg(trei, teste);
    }

    // Reads only the summary label; with no recording function and no click, nothing is sent.
    void conferencia()
    {
        QFETCH(QString, ambiente);
        QFETCH(QString, nome);
        QFETCH(QString, documento);
        QFETCH(QString, tipo);
        QFETCH(QString, esperado);
        QString texto;
        rodar(configDe(ambiente), {nome, documento, tipo}, modeloCom(nome), nullptr,
              [&texto](Tela &t) { texto = t.conferir->text(); });
        QCOMPARE(texto, esperado);
    }

    // Steps: m = click the box, d = type a letter, a = backspace; one expected state per step.
    void habilitacao_data()
    {
        // The button needs the box checked and a non-empty password. Tracing dmmmaad: d types with
        // the box clear (0), m checks it (1), m clears it (0), m checks it (1), two backspaces
        // empty the field (0, 0), and d types again (1).
        QTest::addColumn<QString>("passos");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("marca e digita") << "md" << "01";
        QTest::newRow("digita e marca") << "dm" << "01";
        QTest::newRow("desmarca depois") << "mdm" << "010";
        QTest::newRow("apaga tudo") << "mddaa" << "01110";
        QTest::newRow("só digita") << "ddd" << "000";
        QTest::newRow("vai e volta") << "dmmmaad" << "0101001";
    }

    void habilitacao()
    {
        QFETCH(QString, passos);
        QFETCH(QString, esperado);
        QString visto;
        // Starts true, so a callback that never ran makes the initial-state check fail.
        bool noInicio = true;
        rodar(configDe(QStringLiteral("producao")), {QString(), Rs::cpfSemRestricao, "F"}, modeloCom(QString()),
              nullptr, [&](Tela &t) {
            noInicio = t.consultar->isEnabled();
            for (const QChar p : passos) {
                if (p == QLatin1Char('m'))
                    t.marcar();
                else if (p == QLatin1Char('d'))
                    t.digitar(QStringLiteral("x"));
                else
                    QTest::keyClick(t.senha, Qt::Key_Backspace);
                visto += t.consultar->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            }
        });
        QVERIFY(!noInicio);
        QCOMPARE(visto, esperado);
        // Toggling and typing must never send a request.
        QCOMPARE(producao_.quantidade(), 0);
    }

    // A blank typed name is replaced by the name in the bureau answer, while a typed name is kept.
    // Each row also fixes the protocol, restriction flag and bureau time expected from its canned
    // answer.
    void consultaGravada_data()
    {
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("nomeGravado");
        QTest::addColumn<QByteArray>("resposta");
        QTest::addColumn<QString>("protocolo");
        QTest::addColumn<bool>("restricao");
        QTest::addColumn<qint64>("horaMs");

        QTest::newRow("treinamento, nome vem do SPC")
            << "treinamento" << Rs::cpfSemRestricao << "F" << "  " << "MARIA DAS GRACAS SOUZA"
            << Rs::pessoaSemRestricao() << "1709658-4" << false << Rs::epochMs(2024, 3, 5, 17, 7);
        QTest::newRow("produção, nome digitado fica")
            << "producao" << Rs::cpfComRestricoes << "F" << "Zé Pereira" << "Zé Pereira"
            << Rs::pessoaComRestricoes() << "1709660-1" << true << Rs::epochMs(2024, 3, 5, 17, 9);
        QTest::newRow("empresa em produção")
            << "producao" << Rs::cnpjEmpresa << "J" << "" << "COMERCIO DE FERRAGENS MODELO LTDA" << Rs::empresa()
            << "1709671-9" << false << Rs::epochMs(2024, 3, 5, 18, 2);
    }

    void consultaGravada()
    {
        QFETCH(QString, ambiente);
        QFETCH(QString, documento);
        QFETCH(QString, tipo);
        QFETCH(QString, digitado);
        QFETCH(QString, nomeGravado);
        QFETCH(QByteArray, resposta);
        QFETCH(QString, protocolo);
        QFETCH(bool, restricao);
        QFETCH(qint64, horaMs);

        Gravacoes g;
        // A distinctive return value proves that the dialog returns the callback's id.
        g.devolver = 77;
        // Three days back stays within the field's maximum of today.
        const QDate autorizada = QDate::currentDate().addDays(-3);
        QString senhaAposClique = QStringLiteral("?");
        QString ocupado;
        bool aceitou = false;
        const qint64 id = rodar(configDe(ambiente), {digitado, documento, tipo}, modeloCom(digitado), g.funcao(),
                                [&](Tela &t) {
            t.marcar();
            t.data->setDate(autorizada);
            // Index 2 is the whatsapp entry, which autorizacaoForma must carry.
            t.forma->setCurrentIndex(2);
            // Symbols and accented letters check that the password reaches the Authorization
            // header unchanged.
            t.digitar(QStringLiteral("s3nh@ çá"));
            t.clicarConsultar();
            // Read straight after the click: the password field must already be empty while the
            // busy text shows.
            senhaAposClique = t.senha->text();
            ocupado = t.status->text();
            // The dialog hides itself after a successful query and recording; the wait is bounded
            // at 10 seconds.
            aceitou = QTest::qWaitFor([&t] { return !t.dialogo->isVisible(); }, 10000);
        });
        QVERIFY(aceitou);
        QCOMPARE(id, 77);
        QCOMPARE(senhaAposClique, QString());
        QCOMPARE(ocupado, QStringLiteral("Consultando o SPC... (pode levar até um minuto)"));

        // The query went to this environment's bureau only, with the operator's credentials.
        BureauFalso &bureau = bureauDe(ambiente);
        QCOMPARE(bureau.quantidade(), 1);
        // The total across both fakes proves that the other environment received nothing.
        QCOMPARE(producao_.quantidade() + treinamento_.quantidade(), 1);
        QCOMPARE(bureau.ultimo().cabecalho("Authorization"), basic("OPER01", "s3nh@ çá"));
        const QJsonObject corpo = QJsonDocument::fromJson(bureau.ultimo().corpo).object();
        QCOMPARE(corpo.value("documentoConsumidor").toString(), documento);
        QCOMPARE(corpo.value("codigoProduto").toString(), tipo == "J" ? QStringLiteral("243") : QStringLiteral("227"));

        QCOMPARE(g.consultas.size(), 1);
        const Consulta &c = g.consultas.first();
        // The record handed to the callback has id 0; the stored id comes back only as the
        // callback's return value.
        QCOMPARE(c.id, 0);
        QCOMPARE(c.nome, nomeGravado);
        QCOMPARE(c.fonte, QStringLiteral("spc"));
        QCOMPARE(c.documento, documento);
        QCOMPARE(c.tipo, tipo);
        QCOMPARE(c.produto, tipo == "J" ? QStringLiteral("243") : QStringLiteral("227"));
        QCOMPARE(c.ambiente, ambiente);
        QCOMPARE(c.protocolo, protocolo);
        QCOMPARE(c.restricao, restricao);
        QCOMPARE(c.autorizacaoData, autorizada.toString("yyyy-MM-dd"));
        QCOMPARE(c.autorizacaoForma, QStringLiteral("whatsapp"));
        QCOMPARE(c.usuario, QStringLiteral("caixa 2"));
        // consultadoEm comes from the bureau's own timestamp, not from the local clock.
        QCOMPARE(c.consultadoEm, horaDoBureau(horaMs));
        QCOMPARE(g.respostas.first(), resposta);
    }

    // When the answer has no data field, consultadoEm must fall back to the local time at which
    // the query ran.
    void semDataNaRespostaUsaAHoraLocal()
    {
        QJsonObject r = Rs::resultadoPessoaSemRestricao();
        r.remove(QStringLiteral("data"));
        // Replaces the default training answer on the query path for this test.
        treinamento_.responder(BureauFalso::caminhoConsulta(), RespostaFalsa::json(200, Rs::embrulhado(r)));
        Gravacoes g;
        // A one-second margin on each side absorbs the seconds-only format and slow runs.
        const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
        bool fechou = false;
        rodar(configDe(QStringLiteral("treinamento")), {QString(), Rs::cpfSemRestricao, "F"}, modeloCom(QString()),
              g.funcao(), [&fechou](Tela &t) {
            t.marcar();
            t.digitar(QStringLiteral("x"));
            // Enter in the password field consults, like the button.
            QTest::keyClick(t.senha, Qt::Key_Return);
            fechou = QTest::qWaitFor([&t] { return !t.dialogo->isVisible(); }, 10000);
        });
        const QDateTime depois = QDateTime::currentDateTime().addSecs(1);
        QVERIFY(fechou);
        QCOMPARE(g.consultas.size(), 1);
        const QDateTime gravado = QDateTime::fromString(g.consultas.first().consultadoEm, "yyyy-MM-dd HH:mm:ss");
        QVERIFY2(gravado >= antes && gravado <= depois, qPrintable(g.consultas.first().consultadoEm));
    }

    // Runs the failure-then-retry flow in each environment; nomeDoAmbiente is the label expected
    // in the failure text.
    void falhaEDepoisSucesso_data()
    {
        QTest::addColumn<QString>("ambiente");
        QTest::addColumn<QString>("nomeDoAmbiente");
        QTest::newRow("treinamento") << "treinamento" << "Treinamento";
        QTest::newRow("produção") << "producao" << "Produção";
    }

    void falhaEDepoisSucesso()
    {
        QFETCH(QString, ambiente);
        QFETCH(QString, nomeDoAmbiente);
        BureauFalso &bureau = bureauDe(ambiente);
        const QByteArray recusa = Rs::recusaAutenticacao();
        // Queued ahead of the default handler. Per the assertions below, the first request gets
        // the 401 and the retry gets the normal training answer.
        bureau.enfileirar(BureauFalso::caminhoConsulta(), RespostaFalsa::texto(401, recusa));

        Gravacoes g;
        struct {
            QString statusFalha, senhaFalha;
            bool caixaHabilitada = false, botaoAposFalha = true, botaoAoRedigitar = false, fechou = false;
            bool textosInteiros = false;
            int gravacoesAposFalha = -1;
        } v;
        const qint64 id = rodar(configDe(ambiente), {QString(), Rs::cpfSemRestricao, "F"}, modeloCom(QString()),
                                g.funcao(), [&](Tela &t) {
            t.marcar();
            t.digitar(QStringLiteral("senha-do-site"));
            t.clicarConsultar();
            // A failure status carries a cross mark. If it never appears, the callback returns and
            // the later asserts fail on the struct defaults.
            if (!QTest::qWaitFor([&t] { return t.status->text().contains(QStringLiteral("❌")); }, 10000))
                return;
            v.statusFalha = t.status->text();
            v.senhaFalha = t.senha->text();
            // Gives the layout a moment to grow before heights are compared.
            QTest::qWait(50);
            // The long failure text makes the dialog taller instead of squeezing the wrapped texts.
            v.textosInteiros = true;
            for (QLabel *l : {t.conferir, t.status})
                v.textosInteiros = v.textosInteiros && l->height() >= l->heightForWidth(l->width());
            // After a failure the authorization stays checked and editable, so only the password
            // has to be typed again.
            v.caixaHabilitada = t.autorizou->isEnabled() && t.autorizou->isChecked();
            v.botaoAposFalha = t.consultar->isEnabled();
            // A failed query must not reach the recording function.
            v.gravacoesAposFalha = g.consultas.size();
            t.digitar(QStringLiteral("senha-ws"));
            v.botaoAoRedigitar = t.consultar->isEnabled();
            t.clicarConsultar();
            v.fechou = QTest::qWaitFor([&t] { return !t.dialogo->isVisible(); }, 10000);
        });

        // Builds the expected message with the same interpreter the dialog relies on, then escapes
        // it as the status does.
        const QString mensagem = ConsultaCredito::interpretar(401, recusa).mensagem;
        QVERIFY(!mensagem.isEmpty());
        QCOMPARE(v.statusFalha,
                 QStringLiteral("<span style='color:#d64545'>❌ %1</span><br>Tentativa com o operador OPER01, no "
                                "ambiente %2.<br>Digite a senha de novo para tentar outra vez.")
                     .arg(mensagem.toHtmlEscaped(), nomeDoAmbiente));
        QCOMPARE(v.senhaFalha, QString());
        QVERIFY(v.textosInteiros);
        QVERIFY(v.caixaHabilitada);
        QVERIFY(!v.botaoAposFalha);
        QCOMPARE(v.gravacoesAposFalha, 0);
        QVERIFY(v.botaoAoRedigitar);
        QVERIFY(v.fechou);
        // 41 is the Gravacoes default, returned by the one successful recording.
        QCOMPARE(id, 41);

        // Same query twice; only the password differs.
        const QList<PedidoRecebido> pedidos = bureau.pedidos();
        QCOMPARE(pedidos.size(), 2);
        // Identical bodies show that the retry resends the same query and only the header changes.
        QCOMPARE(pedidos.at(1).corpo, pedidos.at(0).corpo);
        QCOMPARE(pedidos.at(0).cabecalho("Authorization"), basic("OPER01", "senha-do-site"));
        QCOMPARE(pedidos.at(1).cabecalho("Authorization"), basic("OPER01", "senha-ws"));
        QCOMPARE(g.consultas.size(), 1);
        QCOMPARE(g.respostas.first(), Rs::pessoaSemRestricao());
    }

    // A 500 answer whose message contains markup must be shown escaped, never rendered as HTML.
    void mensagemDoSpcEscapada()
    {
        treinamento_.responder(BureauFalso::caminhoConsulta(),
                               RespostaFalsa::json(500, Rs::erro(QStringLiteral("Falha <interna> & \"grave\""))));
        QString status;
        rodar(configDe(QStringLiteral("treinamento")), {QString(), Rs::cpfSemRestricao, "F"}, modeloCom(QString()),
              nullptr, [&status](Tela &t) {
            t.marcar();
            t.digitar(QStringLiteral("x"));
            t.clicarConsultar();
            if (QTest::qWaitFor([&t] { return t.status->text().contains(QStringLiteral("❌")); }, 10000))
                status = t.status->text();
        });
        QVERIFY2(status.contains(QStringLiteral("Falha &lt;interna&gt; &amp; &quot;grave&quot;")), qPrintable(status));
        QVERIFY(!status.contains(QStringLiteral("<interna>")));
    }

    // In one row the callback refuses with an error. The other passes an empty Gravar, so the
    // expected box text ends right after the newline.
    void gravacaoFalhou_data()
    {
        QTest::addColumn<bool>("semFuncao");
        QTest::addColumn<QString>("erro");
        QTest::newRow("arquivo recusou") << false << "database is locked";
        QTest::newRow("sem função de gravar") << true << "";
    }

    void gravacaoFalhou()
    {
        QFETCH(bool, semFuncao);
        QFETCH(QString, erro);
        Gravacoes g;
        // Zero marks the recording as failed, and the callback then fills in the error text.
        g.devolver = 0;
        g.erro = erro;
        struct {
            QString titulo, texto, status, senha, statusNaCaixa;
            QMessageBox::Icon icone = QMessageBox::NoIcon;
            bool caixaApareceu = false, abertoDepois = false, caixaHabilitada = false;
        } v;
        const qint64 id = rodar(configDe(QStringLiteral("producao")), {QString(), Rs::cpfSemRestricao, "F"},
                                modeloCom(QString()), semFuncao ? ConsultaCreditoTelas::Gravar() : g.funcao(),
                                [&](Tela &t) {
            // Hooks the next modal window that opens. It records what the box and the dialog show,
            // then accepts a message box so the flow can continue.
            aoAbrirModal([&v, &t](QWidget *caixa) {
                v.caixaApareceu = true;
                // What the dialog says behind the box, while the box is up.
                v.statusNaCaixa = t.status->text();
                v.titulo = caixa->windowTitle();
                v.texto = textoDaCaixa(caixa);
                if (auto *mb = qobject_cast<QMessageBox *>(caixa)) {
                    v.icone = mb->icon();
                    mb->accept();
                }
            });
            t.marcar();
            t.digitar(QStringLiteral("x"));
            t.clicarConsultar();
            // Waits until the box has been seen; otherwise the remaining reads would catch a
            // dialog that is still busy.
            if (!QTest::qWaitFor([&v] { return v.caixaApareceu; }, 10000))
                return;
            // Lets the dialog process events after the box closes, before its state is read.
            QTest::qWait(50);
            v.abertoDepois = t.dialogo->isVisible();
            v.status = t.status->text();
            v.senha = t.senha->text();
            v.caixaHabilitada = t.autorizou->isEnabled();
        });
        QVERIFY(v.caixaApareceu);
        QCOMPARE(v.titulo, QStringLiteral("Consulta de crédito"));
        QCOMPARE(v.icone, QMessageBox::Critical);
        QCOMPARE(v.texto, QStringLiteral("A consulta foi feita (protocolo 1709658-4), mas não foi possível gravar no "
                                         "histórico:\n") + erro);
        // The query already ran, so the dialog stays open with a warning instead of closing.
        QVERIFY(v.abertoDepois);
        // The busy text is gone: the answer arrived, only the recording failed.
        QCOMPARE(v.status, QStringLiteral("<span style='color:#d64545'>❌ A resposta do SPC chegou (protocolo "
                                          "1709658-4), mas não foi possível gravar no histórico.</span><br>Anote o "
                                          "protocolo: consultar de novo faz outra consulta."));
        QCOMPARE(v.statusNaCaixa, v.status);
        QCOMPARE(v.senha, QString());
        QVERIFY(v.caixaHabilitada);
        // No record was stored, so the run returns 0 in both rows.
        QCOMPARE(id, 0);
        // Without a function nothing is logged; with one, Gravacoes still logs the failed call.
        QCOMPARE(g.consultas.size(), semFuncao ? 0 : 1);
    }

    // Cancelling while the answer is delayed must close the dialog, record nothing and leave no
    // modal window behind.
    void fechadoDuranteAConsulta()
    {
        // The answer comes after the dialog is gone.
        treinamento_.esquecerRespostas();
        // A 600 ms delay keeps the request in flight while the test types and cancels.
        treinamento_.responder(BureauFalso::caminhoConsulta(),
                               [] {
                                   RespostaFalsa r = RespostaFalsa::json(200, Rs::pessoaSemRestricao());
                                   r.atrasoMs = 600;
                                   return r;
                               }());
        Gravacoes g;
        bool botaoDuranteAEspera = true;
        bool caixaDuranteAEspera = true;
        const qint64 id = rodar(configDe(QStringLiteral("treinamento")), {QString(), Rs::cpfSemRestricao, "F"},
                                modeloCom(QString()), g.funcao(), [&](Tela &t) {
            t.marcar();
            t.digitar(QStringLiteral("x"));
            t.clicarConsultar();
            // Waits until the fake has received the request, so the cancel happens mid-query
            // rather than before sending.
            treinamento_.esperarPedidos(1, 5000);
            // Typing during the wait must not arm a second, charged query.
            t.digitar(QStringLiteral("y"));
            botaoDuranteAEspera = t.consultar->isEnabled();
            caixaDuranteAEspera = t.autorizou->isEnabled();
            t.cancelar->click();
        });
        QCOMPARE(id, 0);
        QCOMPARE(treinamento_.quantidade(), 1);
        QVERIFY(!botaoDuranteAEspera);
        QVERIFY(!caixaDuranteAEspera);
        // Waiting longer than the 600 ms delay lets the late answer arrive; it must still not be
        // recorded.
        QTest::qWait(1000);
        QCOMPARE(g.consultas.size(), 0);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // Like the cancel test, but the dialog's parent is deleted mid-query. consultar is called
    // directly so that a real parent can be supplied.
    void paiDestruidoDuranteAConsulta()
    {
        RespostaFalsa atrasada = RespostaFalsa::json(200, Rs::pessoaSemRestricao());
        atrasada.atrasoMs = 600;
        treinamento_.esquecerRespostas();
        treinamento_.responder(BureauFalso::caminhoConsulta(), atrasada);
        Gravacoes g;
        // QPointer clears itself when the widget is deleted, which lets the test confirm the
        // parent is gone.
        QPointer<QWidget> pai = new QWidget;
        // Runs when the dialog opens modally. If its widgets can't all be found, the dialog is
        // closed so the call still ends.
        aoAbrirModal([&](QWidget *w) {
            Tela t(w);
            if (!t.completa()) {
                w->close();
                return;
            }
            t.marcar();
            t.digitar(QStringLiteral("x"));
            t.clicarConsultar();
            treinamento_.esperarPedidos(1, 5000);
            // The screen that opened the dialog goes away, taking the dialog along.
            pai->deleteLater();
        });
        // Blocks until the dialog ends. The deferred deletion of the parent happens during this
        // call, which must return 0.
        const qint64 id = ConsultaCreditoTelas::consultar(pai, configDe(QStringLiteral("treinamento")),
                                                         {QString(), Rs::cpfSemRestricao, "F"}, modeloCom(QString()),
                                                         g.funcao());
        QCOMPARE(id, 0);
        QVERIFY(pai.isNull());
        QCOMPARE(treinamento_.quantidade(), 1);
        // Outlasts the delayed answer, so a late recording would be caught.
        QTest::qWait(1000);
        QCOMPARE(g.consultas.size(), 0);
    }
};

// Generates main, which creates the application object the widgets need and runs every private
// slot as a test.
QTEST_MAIN(TestDialogoConsulta)
#include "test_dialogo_consulta.moc"
