// An alphanumeric CNPJ the whole way through the main window: typed in small letters on the consult
// screen, consulted at a fake bureau on 127.0.0.1, stored, found in the history by a piece of it, reopened.
#include "ambiente_usuario.h"
#include "consultar/aviso_ja_consultado.h"
#include "bureau_falso.h"
#include "consultar/consultar_view.h"
#include "arquivo/consultas.h"
#include "consultas_de_teste.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "historico/historico_view.h"
#include "mainwindow.h"
#include "pasta_programa.h"
#include "respostas_spc.h"
#include "sem_site_real.h"
#include "spc_origens.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace Rs = Testes::RespostasSpc;

namespace {

// The name the fake bureau's reply is expected to carry for this CNPJ, since no name is typed on
// the screen; the result window's title, the stored record and the history rows are all compared
// with it.
const QString kEmpresa = QStringLiteral("NOVA ERA SOLUCOES DIGITAIS LTDA");

// What a result window showed before the test closed it.
struct Janela {
    // Both fields are filled from inside the modal callback, so they hold values only once the
    // window has opened and been closed.
    QString titulo;
    QString relatorio;
};

// Closes the next result window, keeping its title and report.
void fecharResultado(Janela *vista)
{
    // The handler is registered for the next modal only, and it runs while that window is open, so
    // the title and report text are read before the click that closes it. Without a Fechar button
    // the dialog is rejected, so the test never waits on an open window.
    Testes::aoAbrirModal([vista](QWidget *janela) {
        vista->titulo = janela->windowTitle();
        if (auto *browser = janela->findChild<QTextBrowser *>())
            vista->relatorio = browser->toPlainText();
        if (QAbstractButton *fechar = Testes::botao(janela, QStringLiteral("Fechar")))
            fechar->click();
        else
            static_cast<QDialog *>(janela)->reject();
    });
}

// Reads column c of every row as text, in the model's row order, so comparing with an expected
// list also checks order and that no extra rows are there; an empty model gives an empty list.
QStringList coluna(QTableView *tabela, int c)
{
    QStringList textos;
    for (int linha = 0; linha < tabela->model()->rowCount(); ++linha)
        textos << tabela->model()->index(linha, c).data().toString();
    return textos;
}

} // namespace

// One test method carries the CNPJ through typing, the consult dialog, storage, history search,
// reopening and the already-consulted warning, so each step works on the state the step before
// left behind.
class TestCnpjAlfanumerico : public QObject
{
    Q_OBJECT

    QAbstractButton *lateral(MainWindow &janela, const QString &texto)
    {
        // Finds a side-panel button by its visible text, searching only inside the widget named
        // painelLateral.
        return Testes::botao(janela.findChild<QWidget *>(QStringLiteral("painelLateral")), texto);
    }

private Q_SLOTS:
    void init()
    {
        Testes::limparDados();
        QString erro;
        QVERIFY2(DbLocal::inicializar(&erro), qPrintable(erro));
    }
    void cleanup()
    {
        // Undoes usarOrigensDeTeste so later tests in the same process do not reach the fake
        // bureau's address, and calls semSiteReal again after each test.
        ConsultaCredito::usarOrigensReais();
        Testes::semSiteReal();
    }
    void cleanupTestCase() { Testes::limparDados(); }

    void digitadoConsultadoAchadoEReaberto()
    {
        // The bureau must be started before its origin is handed to usarOrigensDeTeste, and every
        // request it receives is answered by respostaDeTreinamento.
        Testes::CasaTemporaria casa;
        Testes::BureauFalso bureau;
        QVERIFY(bureau.iniciar());
        bureau.tratarTodos(&Rs::respostaDeTreinamento);
        QVERIFY(ConsultaCredito::usarOrigensDeTeste(bureau.origem(), bureau.origem()));
        // Operator and both product codes are filled so the consult button can turn on; the
        // company product 000456 is what the request body must carry later, not the personal
        // 000123.
        ConsultaCredito::Config config;
        config.operador = QStringLiteral("OPER7");
        config.produtoPf = QStringLiteral("000123");
        config.produtoPj = QStringLiteral("000456");
        config.ambiente = QStringLiteral("treinamento");
        QString erro;
        QVERIFY2(Consultas::salvarConfig(config, &erro), qPrintable(erro));
        // Neighbours a careless search would also find: "ABC" in a name, "345" in numeric documents.
        QVERIFY(Testes::gravarConsulta(Testes::consultaDeTeste(QStringLiteral("ABC Materiais"),
                                                               QStringLiteral("11144477735"),
                                                               QStringLiteral("2024-01-02 08:00:00"))) > 0);
        // With the first record this makes two stored rows, so after the consult the history holds
        // three.
        QVERIFY(Testes::gravarConsulta(Testes::consultaDeTeste(QStringLiteral("Maria Souza"),
                                                               QStringLiteral("12345678909"),
                                                               QStringLiteral("2024-01-03 08:00:00"))) > 0);

        // The whole main window is driven, not the consult view alone, so the side panel can
        // switch to the history and back.
        MainWindow janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        auto *consultar = janela.findChild<ConsultarView *>();
        auto *campo = consultar->findChild<QLineEdit *>(QStringLiteral("documento"));
        auto *botao = consultar->findChild<QPushButton *>(QStringLiteral("botaoConsultar"));
        campo->setFocus();
        QTest::keyClicks(campo, QStringLiteral("12.abc.345/01de-35"));
        // Typed in small letters with punctuation, the field shows capitals in the mask, and the
        // return label's valid-CNPJ line is what lets the button turn on.
        QCOMPARE(campo->text(), QStringLiteral("12.ABC.345/01DE-35"));
        QCOMPARE(consultar->findChild<QLabel *>(QStringLiteral("retornoDocumento"))->text(),
                 QStringLiteral("<span style='color:#2f9e44'>CNPJ 12.ABC.345/01DE-35</span>"));
        QVERIFY(botao->isEnabled());

        // Typed, authorised and consulted through the real dialog.
        QString conferir;
        Janela resultado;
        // The handler fills the dialog and registers fecharResultado just before clicking
        // Consultar, so the result window opened during the send is the next modal and gets
        // caught. The 20 s timer rejects the dialog if nothing else closes it; if a widget is
        // missing the handler returns and that timer ends the dialog.
        Testes::aoAbrirModal([&](QWidget *dialogo) {
            QTimer::singleShot(20000, dialogo, [dialogo] { static_cast<QDialog *>(dialogo)->reject(); });
            if (auto *resumo = dialogo->findChild<QLabel *>(QStringLiteral("conferir")))
                conferir = resumo->text();
            auto *autorizou = dialogo->findChild<QCheckBox *>(QStringLiteral("autorizou"));
            auto *senha = dialogo->findChild<QLineEdit *>(QStringLiteral("senha"));
            QAbstractButton *enviar = Testes::botao(dialogo, QStringLiteral("Consultar"));
            if (!autorizou || !senha || !enviar)
                return;
            // Clicked 6 px from the left at mid height so the click lands on the box itself rather
            // than on its label.
            QTest::mouseClick(autorizou, Qt::LeftButton, {}, QPoint(6, autorizou->height() / 2));
            QTest::keyClicks(senha, QStringLiteral("s3nh@"));
            fecharResultado(&resultado);
            enviar->click();
        });
        QTest::mouseClick(botao, Qt::LeftButton);

        // On the wire: the 14 characters in capitals, without punctuation, as a company.
        QVERIFY2(conferir.contains(QStringLiteral("<b>CNPJ:</b> 12.ABC.345/01DE-35<br>")), qPrintable(conferir));
        // Exactly one request reached the bureau; its JSON body carries the 14 characters without
        // punctuation, type J and the company product.
        QCOMPARE(bureau.quantidade(), 1);
        const QJsonObject corpo = QJsonDocument::fromJson(bureau.ultimo().corpo).object();
        QCOMPARE(corpo.value(QStringLiteral("documentoConsumidor")).toString(), QStringLiteral("12ABC34501DE35"));
        QCOMPARE(corpo.value(QStringLiteral("tipoConsumidor")).toString(), QStringLiteral("J"));
        QCOMPARE(corpo.value(QStringLiteral("codigoProduto")).toString(), QStringLiteral("000456"));
        QCOMPARE(resultado.titulo, QStringLiteral("Consulta de crédito — ") + kEmpresa);
        // The report text must hold the same value that the already-consulted warning shows at the
        // end.
        QVERIFY2(resultado.relatorio.contains(QStringLiteral("1709675-2")), qPrintable(resultado.relatorio));

        // Stored as the 14 characters.
        const QList<ConsultaCredito::Consulta> gravadas = Consultas::lista(QString());
        // An empty filter lists all three records; the new one is read with first(), so this
        // relies on the list coming newest first.
        QCOMPARE(gravadas.size(), 3);
        const ConsultaCredito::Consulta nova = gravadas.first();
        QCOMPARE(nova.documento, QStringLiteral("12ABC34501DE35"));
        QCOMPARE(nova.tipo, QStringLiteral("J"));
        QCOMPARE(nova.nome, kEmpresa);
        // The typed field is emptied once the consult is stored.
        QCOMPARE(campo->text(), QString());

        // Found in the history by a piece of it, in any case and punctuation, shown masked.
        QTest::mouseClick(lateral(janela, QStringLiteral("Histórico")), Qt::LeftButton);
        auto *historico = janela.findChild<HistoricoView *>();
        auto *busca = historico->findChild<QLineEdit *>(QStringLiteral("busca"));
        auto *tabela = historico->findChild<QTableView *>(QStringLiteral("tabela"));
        // All three rows show before anything is typed in the search.
        QCOMPARE(tabela->model()->rowCount(), 3);
        // Each pair is a search text and the names expected in column 1, in order; a piece
        // matching no document and no name, such as abc346, empties the table.
        const QList<QPair<QString, QStringList>> buscas{
            {QStringLiteral("abc345"), {kEmpresa}},
            {QStringLiteral("ABC345"), {kEmpresa}},
            {QStringLiteral("12.abc.345"), {kEmpresa}},
            {QStringLiteral("01DE-35"), {kEmpresa}},
            // Letters alone are a name: the CNPJ's "ABC" does not bring the company.
            {QStringLiteral("abc"), {QStringLiteral("ABC Materiais")}},
            // Digits alone look at every document, as always.
            {QStringLiteral("345"), {kEmpresa, QStringLiteral("Maria Souza")}},
            {QStringLiteral("abc346"), {}},
        };
        // Each search replaces the previous text and the table is read straight after setText, so
        // the filter must apply without waiting for events.
        for (const auto &[texto, nomes] : buscas) {
            busca->setText(texto);
            QVERIFY2(coluna(tabela, 1) == nomes, qPrintable(texto + QStringLiteral(": ") + coluna(tabela, 1).join('|')));
        }
        busca->setText(QStringLiteral("abc345"));
        // Column 2 shows the stored 14 characters with the mask put back.
        QCOMPARE(coluna(tabela, 2), QStringList{QStringLiteral("12.ABC.345/01DE-35")});

        // Reopened from the history: the same report, no new query.
        tabela->selectRow(0);
        // Row 0 is the only row the abc345 search leaves; the reopened window must match the first
        // one's title and report while the bureau count stays at 1, so the report comes from
        // storage.
        Janela reaberta;
        fecharResultado(&reaberta);
        QTest::mouseClick(historico->findChild<QPushButton *>(QStringLiteral("abrir")), Qt::LeftButton);
        QCOMPARE(reaberta.titulo, resultado.titulo);
        QCOMPARE(reaberta.relatorio, resultado.relatorio);
        QCOMPARE(bureau.quantidade(), 1);

        // Typed again on the consult screen, in capitals this time: already consulted.
        QTest::mouseClick(lateral(janela, QStringLiteral("Consultar")), Qt::LeftButton);
        auto *aviso = consultar->findChild<AvisoJaConsultado *>(QStringLiteral("jaConsultado"));
        const QDate dia = QDateTime::fromString(nova.consultadoEm, QStringLiteral("yyyy-MM-dd HH:mm:ss")).date();
        // The warning's today is set to the day after the stored consult, so the result does not
        // depend on the date the test runs.
        aviso->definirHoje([dia] { return dia.addDays(1); });
        campo->setFocus();
        // Typed in capitals and without punctuation, the same 14 characters bring up the warning
        // with the value the report held, and still no request goes out.
        QTest::keyClicks(campo, QStringLiteral("12ABC34501DE35"));
        QVERIFY(aviso->isVisible());
        QVERIFY2(aviso->text().contains(QStringLiteral("1709675-2")), qPrintable(aviso->text()));
        QCOMPARE(bureau.quantidade(), 1);
    }
};

QTEST_MAIN(TestCnpjAlfanumerico)
#include "test_cnpj_alfanumerico.moc"
