/*
 * Tests for the notice that a document was already consulted recently. They cover the helpers in
 * JaConsultado (the first day of the lookup window, the notice's HTML text, and the id read back
 * from its link) and the AvisoJaConsultado label inside ConsultarView. Each test starts from
 * cleared data and a freshly initialised local database. Screen tests save a configuration with an
 * environment, store a consultation some days before a fixed today, inject that today into the
 * notice and then type into the document field. The link test serves both origins from a fake
 * bureau and counts its requests, and cleanup switches back to the real origins.
 */
#include "consultar/aviso_ja_consultado.h"
#include "bureau_falso.h"
#include "consultar/consultar_view.h"
#include "arquivo/consultas.h"
#include "consultas_de_teste.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "consultar/ja_consultado.h"
#include "pasta_programa.h"
#include "ponto_do_link.h"
#include "respostas_spc.h"
#include "spc_origens.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTextBrowser>

namespace {

// Fixed today for every date check; the screen tests inject it through definirHoje, so results do
// not depend on the real clock.
const QDate kHoje(2024, 3, 31);

// Saves a configuration whose environment decides which stored consultations count; QVERIFY in a
// void helper only returns from the helper, so a failure is recorded while the calling test goes
// on.
void configurar(const QString &ambiente)
{
    ConsultaCredito::Config c;
    c.operador = QStringLiteral("OPER7");
    c.produtoPf = QStringLiteral("000123");
    c.produtoPj = QStringLiteral("000456");
    c.ambiente = ambiente;
    QVERIFY(Consultas::salvarConfig(c));
}

// Stores a consultation dated diasAtras days before the fixed today at 10:00 and returns the id
// gravarConsulta gives back; the time is stored as yyyy-MM-dd hh:mm:ss text, the form the window
// bound is compared against.
qint64 gravar(const QString &documento, int diasAtras, const QString &ambiente, const QString &protocolo,
              const QByteArray &resposta = QByteArray("{}"))
{
    ConsultaCredito::Consulta c = Testes::consultaDeTeste(
        QStringLiteral("Maria das Graças"), documento,
        kHoje.addDays(-diasAtras).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00"), false, ambiente);
    c.protocolo = protocolo;
    return Testes::gravarConsulta(c, resposta);
}

} // namespace

class TestJaConsultado : public QObject
{
    Q_OBJECT

    QLineEdit *documento(ConsultarView &v) { return v.findChild<QLineEdit *>(QStringLiteral("documento")); }
    // Both widgets are found by object name; a renamed object makes these lookups return null and
    // the tests crash on use.
    AvisoJaConsultado *aviso(ConsultarView &v) { return v.findChild<AvisoJaConsultado *>(QStringLiteral("jaConsultado")); }

    // The consult screen on screen, with "today" fixed.
    void mostrar(ConsultarView &v)
    {
        // Today is injected before show, so the first lookup already uses the fixed date.
        aviso(v)->definirHoje([] { return kHoje; });
        v.show();
        QVERIFY(QTest::qWaitForWindowExposed(&v));
        documento(v)->setFocus();
    }

private Q_SLOTS:
    void init()
    {
        Testes::limparDados();
        QVERIFY(DbLocal::inicializar());
    }
    // A test may have pointed the origins at its fake bureau, which is gone once that test
    // returns; restoring the real ones keeps later tests off it.
    void cleanup() { ConsultaCredito::usarOrigensReais(); }
    void cleanupTestCase() { Testes::limparDados(); }

    void desde_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<QString>("desde");
        // Each row expects today minus 30 days, also across a year boundary (the 15th of January
        // gives the 16th of December) and across a 29-day February.
        QTest::newRow("no mês") << QDate(2024, 3, 31) << "2024-03-01";
        QTest::newRow("volta o ano") << QDate(2024, 1, 15) << "2023-12-16";
        QTest::newRow("fevereiro bissexto") << QDate(2024, 3, 1) << "2024-01-31";
    }
    void desde()
    {
        QFETCH(QDate, hoje);
        QFETCH(QString, desde);
        QCOMPARE(JaConsultado::desde(hoje), desde);
        // The bound is a day, compared as text with stored times: the last second of the 31st day before sorts below it.
        QVERIFY(hoje.addDays(-31).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59") < desde);
    }

    void texto_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("consultadoEm");
        QTest::addColumn<QString>("protocolo");
        QTest::addColumn<QString>("texto");
        // Expected form: a coloured span with the date as dd/MM/yyyy, the protocol in brackets
        // when there is one, and a consulta:<id> link.
        QTest::newRow("com protocolo")
            << qint64(42) << "2024-03-05 14:07:00" << "1709660-1"
            << "<span style='color:#b08900'>Já consultado em 05/03/2024 (protocolo 1709660-1): "
               "<a href='consulta:42'>ver o resultado</a></span>";
        // The protocol is HTML-escaped, so its characters show as typed instead of being read as
        // markup.
        QTest::newRow("protocolo com marcação")
            << qint64(7) << "2024-03-05 14:07:00" << "<b>&1"
            << "<span style='color:#b08900'>Já consultado em 05/03/2024 (protocolo &lt;b&gt;&amp;1): "
               "<a href='consulta:7'>ver o resultado</a></span>";
        // A protocol of blanks counts as none and the bracket is left out; the last second of a
        // year still gives its own date.
        QTest::newRow("sem protocolo")
            << qint64(7) << "2024-12-31 23:59:59" << "  "
            << "<span style='color:#b08900'>Já consultado em 31/12/2024: <a href='consulta:7'>ver o resultado</a></span>";
        // Id 0 means no earlier consultation and gives empty text; a time that does not parse as a
        // date also gives empty text instead of a notice with a broken date.
        QTest::newRow("nenhuma") << qint64(0) << "2024-03-05 14:07:00" << "1" << "";
        QTest::newRow("hora que não é data") << qint64(3) << "ontem" << "1" << "";
    }
    void texto()
    {
        QFETCH(qint64, id);
        QFETCH(QString, consultadoEm);
        QFETCH(QString, protocolo);
        QFETCH(QString, texto);
        QCOMPARE(JaConsultado::texto({id, consultadoEm, protocolo}), texto);
    }

    void idDoLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<qint64>("id");
        // Only consulta: followed by a positive whole number yields an id; empty, negative or
        // non-numeric tails and other links give 0, the value texto treats as no consultation.
        QTest::newRow("o do aviso") << "consulta:42" << qint64(42);
        QTest::newRow("sem número") << "consulta:" << qint64(0);
        QTest::newRow("negativo") << "consulta:-3" << qint64(0);
        QTest::newRow("letras") << "consulta:4a" << qint64(0);
        QTest::newRow("outro endereço") << "https://exemplo.com.br/42" << qint64(0);
    }
    void idDoLink()
    {
        QFETCH(QString, link);
        QFETCH(qint64, id);
        QCOMPARE(JaConsultado::idDoLink(link), id);
    }

    // On the screen: the notice under the document check, for a valid document consulted in the
    // last 30 days in the environment the operator is set to.
    void avisoNaTela_data()
    {
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<int>("diasAtras");
        QTest::addColumn<QString>("ambienteGravado");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("data");  // empty: no notice
        const QString cpf = QString::fromLatin1(Testes::RespostasSpc::cpfComRestricoes);
        const QString cnpj = QString::fromLatin1(Testes::RespostasSpc::cnpjEmpresa);
        QTest::newRow("29 dias atrás") << cpf << 29 << "producao" << cpf << "02/03/2024";
        // Exactly 30 days back is still inside the window, since it falls on the bound day itself;
        // 31 days back is the first day outside it.
        QTest::newRow("30 dias atrás") << cpf << 30 << "producao" << cpf << "01/03/2024";
        QTest::newRow("31 dias atrás") << cpf << 31 << "producao" << cpf << "";
        QTest::newRow("hoje") << cpf << 0 << "producao" << cpf << "31/03/2024";
        QTest::newRow("cnpj") << cnpj << 3 << "producao" << cnpj << "28/03/2024";
        // A record stored under another environment than the configured one raises no notice.
        QTest::newRow("outro ambiente") << cpf << 2 << "treinamento" << cpf << "";
        QTest::newRow("outro documento") << cpf << 2 << "producao" << "52998224725" << "";
        // Only a whole, valid document starts the lookup, even when a matching record exists: a
        // wrong check digit and a 10-digit number both stay silent.
        QTest::newRow("cpf inválido") << "11144477736" << 2 << "producao" << "11144477736" << "";
        QTest::newRow("cpf incompleto") << "1114447773" << 2 << "producao" << "1114447773" << "";
    }
    void avisoNaTela()
    {
        QFETCH(QString, gravado);
        QFETCH(int, diasAtras);
        QFETCH(QString, ambienteGravado);
        QFETCH(QString, digitado);
        QFETCH(QString, data);
        configurar(QStringLiteral("producao"));
        // The configured environment is always producao; each row varies only the stored record
        // and the typed text.
        gravar(gravado, diasAtras, ambienteGravado, QStringLiteral("1709660-1"));

        ConsultarView v;
        v.resize(800, 600);
        mostrar(v);
        QTest::keyClicks(documento(v), digitado);
        QCOMPARE(aviso(v)->isVisible(), !data.isEmpty());
        if (!data.isEmpty()) {
            QVERIFY2(aviso(v)->text().contains(QStringLiteral("Já consultado em %1 (protocolo 1709660-1): ").arg(data)),
                     qPrintable(aviso(v)->text()));
            // Right under the document check, above the name.
            const QWidget *retorno = v.findChild<QLabel *>(QStringLiteral("retornoDocumento"));
            const QWidget *nome = v.findChild<QLineEdit *>(QStringLiteral("nome"));
            QVERIFY(aviso(v)->y() > retorno->y());
            QVERIFY(aviso(v)->y() < nome->y());
            // One line, in a row of one line's height (a wrapping label got a row for several).
            QVERIFY(aviso(v)->height() < 2 * aviso(v)->fontMetrics().height());
            // The gap between the check label and the name field stays under three lines, so the
            // notice's row does not push the form down.
            QVERIFY(nome->y() - (retorno->y() + retorno->height()) < 3 * aviso(v)->fontMetrics().height());
            // The paid consultation stays one click away.
            QVERIFY(v.findChild<QPushButton *>(QStringLiteral("botaoConsultar"))->isEnabled());
        }
        // Any change of the number takes the notice away until it is whole and valid again.
        QTest::keyClick(documento(v), Qt::Key_Backspace);
        QVERIFY(!aviso(v)->isVisible());
    }

    // The link opens the stored report, the same way the history does: no query, nothing sent to the bureau.
    void linkAbreOResultadoGuardado()
    {
        Testes::BureauFalso bureau;
        // The fake bureau answers every request and serves both origins, so any query the link
        // made would show in bureau.quantidade().
        QVERIFY(bureau.iniciar());
        bureau.tratarTodos(&Testes::RespostasSpc::respostaDeTreinamento);
        QVERIFY(ConsultaCredito::usarOrigensDeTeste(bureau.origem(), bureau.origem()));
        configurar(QStringLiteral("treinamento"));
        const QString cpf = QString::fromLatin1(Testes::RespostasSpc::cpfComRestricoes);
        const qint64 id = gravar(cpf, 29, QStringLiteral("treinamento"), QStringLiteral("1709660-1"),
                                 Testes::RespostasSpc::pessoaComRestricoes());

        ConsultarView v;
        v.resize(900, 600);
        mostrar(v);
        QTest::keyClicks(documento(v), cpf);
        QVERIFY(aviso(v)->isVisible());
        const QString endereco = QStringLiteral("consulta:%1").arg(id);
        // pontoDoLink gives where the anchor for this id is drawn in the label; a null point means
        // the link is not in the text.
        const QPoint link = Testes::pontoDoLink(aviso(v), endereco);
        QVERIFY2(!link.isNull(), qPrintable(aviso(v)->text()));

        QString titulo, relatorio;
        // The handler is registered before the click because the window the click opens is read
        // and closed from inside it.
        Testes::aoAbrirModal([&](QWidget *janela) {
            titulo = janela->windowTitle();
            if (auto *browser = janela->findChild<QTextBrowser *>())
                relatorio = browser->toPlainText();
            janela->close();
        });
        QTest::mouseClick(aviso(v), Qt::LeftButton, {}, link);
        // The title carries the name stored with the consultation, showing the stored record was
        // opened.
        QCOMPARE(titulo, QStringLiteral("Consulta de crédito — Maria das Graças"));
        QVERIFY2(relatorio.contains(QStringLiteral("1709660-1")), qPrintable(relatorio));
        QCOMPARE(bureau.quantidade(), 0);
        // The typed document is still there, ready for a new consultation if the user wants one.
        QCOMPARE(documento(v)->text(), QStringLiteral("111.444.777-35"));

        // A record that vanished meanwhile gets the history's warning, titled after this screen.
        QSqlQuery apagar;
        // Deleting the row by id leaves the notice, and its link, on screen while the record is
        // gone.
        QVERIFY(apagar.exec(QStringLiteral("DELETE FROM consultas WHERE id = %1").arg(id)));
        QString caixa;
        Testes::aoAbrirModal([&caixa](QWidget *w) {
            caixa = w->windowTitle() + QLatin1Char('|') + Testes::textoDaCaixa(w);
            Testes::botao(w, QStringLiteral("OK"))->click();
        });
        QTest::mouseClick(aviso(v), Qt::LeftButton, {}, link);
        // The box is titled with this screen's name, and the count stays 0: a missing record is
        // not fetched again from the bureau.
        QCOMPARE(caixa, QStringLiteral("Consultar|Esta consulta não foi encontrada."));
        QCOMPARE(bureau.quantidade(), 0);
    }
};

// Widgets are shown, so this test needs a full GUI application.
QTEST_MAIN(TestJaConsultado)
#include "test_ja_consultado.moc"
