// The "Meu cadastro" screen: its rules, its states, and its flows against the fake service.
#include "cadastro/api_http.h"
#include "cadastro/ativacao.h"
#include "cadastro_no_servico.h"
#include "cofre_de_teste.h"
#include "base/cfg_app.h"
#include "arquivo/db_local.h"
#include "dialogo_modal.h"
#include "base/enderecos.h"
#include "cadastro/meu_cadastro_regras.h"
#include "cadastro/meu_cadastro_view.h"
#include "pasta_programa.h"
#include "servico_falso.h"
#include "urls_abertas.h"
#include "vigia_dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Ativacao::Cadastro;
using MeuCadastroRegras::Situacao;
using Testes::RespostaFalsa;
using Testes::ServicoFalso;

// Q_DECLARE_METATYPE registers Situacao with Qt's meta-type system, so QTest::addColumn<Situacao>
// and QFETCH can carry it inside a QVariant in the data-driven situacoes test.
Q_DECLARE_METATYPE(MeuCadastroRegras::Situacao)

namespace {

// These are the exact label texts for the three situations. Both the rules test and the screen
// tests compare against them, so any change of wording in MeuCadastroRegras has to be copied here.
const QString kSemCadastro =
    QStringLiteral("Sem cadastro. Preencha, marque o aceite dos termos e clique em <b>Fazer o cadastro...</b>.");
const QString kPendente = QStringLiteral("✉️ Cadastro feito. <b>Falta confirmar o e-mail</b>: clique no link da mensagem "
                                         "que enviamos (ou use <b>Confirmar o e-mail...</b>).");
const QString kConfirmado = QStringLiteral("✅ Cadastro feito e e-mail confirmado. O login com senha pode ser ligado nas "
                                           "<b>Configurações</b>.");

// The screen's widgets by object name.
struct Tela {
    // The widget pointers below are children found inside view, which owns them. They are only
    // valid while this Tela exists.
    MeuCadastroView view;
    QLabel *situacao;
    QLineEdit *nome, *email, *cidade;
    QComboBox *uf;
    QCheckBox *aceite;
    QPushButton *alterar, *cancelar, *termos, *privacidade, *cadastrar, *confirmarEmail;

    // Every widget is found by its object name. If the view renames one, findChild returns null
    // here, so these names are what ties the screen to the tests.
    Tela()
    {
        situacao = view.findChild<QLabel *>(QStringLiteral("situacao"));
        nome = view.findChild<QLineEdit *>(QStringLiteral("nome"));
        email = view.findChild<QLineEdit *>(QStringLiteral("email"));
        cidade = view.findChild<QLineEdit *>(QStringLiteral("cidade"));
        uf = view.findChild<QComboBox *>(QStringLiteral("uf"));
        aceite = view.findChild<QCheckBox *>(QStringLiteral("aceite"));
        alterar = view.findChild<QPushButton *>(QStringLiteral("alterar"));
        cancelar = view.findChild<QPushButton *>(QStringLiteral("cancelar"));
        termos = view.findChild<QPushButton *>(QStringLiteral("termos"));
        privacidade = view.findChild<QPushButton *>(QStringLiteral("privacidade"));
        cadastrar = view.findChild<QPushButton *>(QStringLiteral("cadastrar"));
        confirmarEmail = view.findChild<QPushButton *>(QStringLiteral("confirmarEmail"));
        // The view is shown at a fixed size so the layout gives real geometry. The x() and width()
        // checks in the tests depend on that.
        view.resize(900, 640);
        view.show();
    }

    // An empty u picks index 0, the entry with no state. Otherwise findData looks the code up in
    // the item data; a code that is not listed gives -1, which clears the selection.
    void preencher(const QString &n, const QString &e, const QString &c, const QString &u = QString())
    {
        nome->setText(n);
        email->setText(e);
        cidade->setText(c);
        uf->setCurrentIndex(u.isEmpty() ? 0 : uf->findData(u));
    }

    // isVisibleTo(view) follows the widget's own hidden flags up to the view. It answers for
    // widgets the screen hides by state, whether or not the window is actually on screen.
    bool visivel(QWidget *w) const { return w->isVisibleTo(const_cast<MeuCadastroView *>(&view)); }
};

// Clicks the message box's button whose text is `texto`, or its only button.
void responder(QWidget *caixa, const QString &texto = QString())
{
    // If the modal is not a QMessageBox, the test fails here and nothing is clicked. QVERIFY
    // returns only from this helper, but the failure still counts for the running test. With no
    // texto, the first button is clicked, which suits boxes that have a single button.
    auto *mb = qobject_cast<QMessageBox *>(caixa);
    QVERIFY(mb);
    if (texto.isEmpty())
        mb->buttons().first()->click();
    else
        Testes::botao(mb, texto)->click();
}

} // namespace

// QtTest calls init before each test slot and cleanup after it, so every test runs against its own
// fake service, built fresh and then destroyed.
class TestMeuCadastroView : public QObject
{
    Q_OBJECT

    std::unique_ptr<Testes::ComServico> ambiente_;
    // This is a non-owning pointer into ambiente_. It is set again in init and is not valid after
    // cleanup resets the environment.
    ServicoFalso *servico_ = nullptr;

    // Registers through the fake and keeps the record, as the screen would, without the screen.
    bool registrar(bool confirmado)
    {
        // confirmarNoCadastro decides whether the fake confirms the e-mail at registration, which
        // gives a confirmed or a pending starting situation. The test record is stored before the
        // call, the same order the screen uses: it stores the form, then sends.
        servico_->confirmarNoCadastro = confirmado;
        Ativacao::gravarCadastro(Testes::cadastroDeTeste);
        return Testes::cadastrar();
    }

private Q_SLOTS:
    void init()
    {
        ambiente_ = std::make_unique<Testes::ComServico>();
        // If the fake service is not ready, the test stops here, before servico_ is ever used.
        QVERIFY(ambiente_->pronto());
        servico_ = &ambiente_->servico;
    }
    void cleanup()
    {
        // Destroying the environment drops any forced replies and recorded requests, so they
        // cannot leak into the next test.
        ambiente_.reset();
    }
    // This runs once after the last test and removes the data the tests stored.
    void cleanupTestCase() { Testes::limparDados(); }

    // --- plain rules ---------------------------------------------------------------------------

    void botoes_data()
    {
        // The first five columns are the inputs to MeuCadastroRegras::botoes and the last four are
        // expected outputs. Across these rows: the text is Salvar exactly when the screen is
        // editable and changed, otherwise Alterar. cancelar is on only when not busy, editable and
        // changed. editar is on when not busy and either locked, or changed and complete.
        // cadastrar needs all five conditions: not busy, editable, changed, complete and accepted.
        QTest::addColumn<bool>("ocupado");
        QTest::addColumn<bool>("editavel");
        QTest::addColumn<bool>("mudou");
        QTest::addColumn<bool>("completo");
        QTest::addColumn<bool>("aceite");
        QTest::addColumn<bool>("cadastrar");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("editar");
        QTest::addColumn<bool>("cancelar");
        //                                ocup   edit   mudou  compl  aceite  cad    texto      editar cancelar
        QTest::newRow("novo, pronto") << false << true << true << true << true << true << "Salvar" << true << true;
        // Without the acceptance only cadastrar goes off; editar and cancelar stay on.
        QTest::newRow("novo, sem aceite") << false << true << true << true << false << false << "Salvar" << true << true;
        QTest::newRow("novo, incompleto") << false << true << true << false << true << false << "Salvar" << false << true;
        // Busy turns every button off even with all the other inputs true. The text still follows
        // editable and changed, so it stays Salvar.
        QTest::newRow("ocupado") << true << true << true << true << true << false << "Salvar" << false << false;
        // When locked, the edit button is on so the user can unlock, while cadastrar and cancelar
        // are off. The next row shows that a difference from the stored record does not change
        // this while locked.
        QTest::newRow("travado") << false << false << false << true << false << false << "Alterar" << true << false;
        QTest::newRow("travado e diferente") << false << false << true << true << false << false << "Alterar" << true
                                             << false;
        QTest::newRow("travado, ocupado") << true << false << false << true << false << false << "Alterar" << false
                                          << false;
        // Just unlocked with nothing changed: there is nothing to save, so editar is off and the
        // text has not switched to Salvar.
        QTest::newRow("editando sem mudar") << false << true << false << true << false << false << "Alterar" << false
                                            << false;
        // Changed but incomplete: Salvar shows but is disabled, while cancelar stays on so the
        // edit can still be dropped.
        QTest::newRow("editando, mudou, incompleto") << false << true << true << false << false << false << "Salvar"
                                                     << false << true;
    }
    void botoes()
    {
        QFETCH(bool, ocupado);
        QFETCH(bool, editavel);
        QFETCH(bool, mudou);
        QFETCH(bool, completo);
        QFETCH(bool, aceite);
        QFETCH(bool, cadastrar);
        QFETCH(QString, texto);
        QFETCH(bool, editar);
        QFETCH(bool, cancelar);
        // All four fields of the returned Botoes come from one call with the row's inputs, and
        // each is checked on its own.
        const MeuCadastroRegras::Botoes b = MeuCadastroRegras::botoes(ocupado, editavel, mudou, completo, aceite);
        QCOMPARE(b.cadastrar, cadastrar);
        QCOMPARE(b.textoEditar, texto);
        QCOMPARE(b.editar, editar);
        QCOMPARE(b.cancelar, cancelar);
    }

    // Each row maps the pair of flags to a situation, its label text, the label's style sheet, and
    // the side button's text and height. No registration has an empty style. The two registered
    // situations share the border template and differ only in the colour argument.
    void situacoes_data()
    {
        QTest::addColumn<bool>("ativado");
        QTest::addColumn<bool>("pendente");
        QTest::addColumn<Situacao>("situacao");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("estilo");
        QTest::addColumn<QString>("botao");
        QTest::addColumn<int>("altura");
        const QString borda = QStringLiteral("QLabel { border: 1px solid %1; border-radius: 6px; padding: 8px; }");
        // In these rows, the two-line button texts get height 48 and the one-line confirmed text
        // gets 34.
        QTest::newRow("sem cadastro") << false << false << Situacao::SemCadastro << kSemCadastro << QString()
                                      << "Fazer o cadastro\n(opcional)" << 48;
        QTest::newRow("pendente") << true << true << Situacao::EmailPendente << kPendente << borda.arg("#b08900")
                                  << QString::fromUtf8("\u2709\uFE0F Confirmar\no e-mail") << 48;
        QTest::newRow("confirmado") << true << false << Situacao::Confirmado << kConfirmado << borda.arg("#2f9e44")
                                    << "Meu cadastro" << 34;
    }
    void situacoes()
    {
        QFETCH(bool, ativado);
        QFETCH(bool, pendente);
        QFETCH(Situacao, situacao);
        QFETCH(QString, texto);
        QFETCH(QString, estilo);
        QFETCH(QString, botao);
        QFETCH(int, altura);
        // The later checks take the expected situation, not the computed one, so a wrong situacao
        // fails only its own comparison.
        QCOMPARE(MeuCadastroRegras::situacao(ativado, pendente), situacao);
        QCOMPARE(MeuCadastroRegras::textoSituacao(situacao), texto);
        QCOMPARE(MeuCadastroRegras::estiloSituacao(situacao), estilo);
        QCOMPARE(MeuCadastroRegras::botaoLateral(situacao).texto, botao);
        QCOMPARE(MeuCadastroRegras::botaoLateral(situacao).altura, altura);
    }

    void textos()
    {
        // textoFaltando lists the fields sorted by name after a fixed header and a blank line.
        // Here the input gives nome first, but email comes out first.
        QCOMPARE(MeuCadastroRegras::textoFaltando({{"nome", "obrigatório"}, {"email", "E-mail inválido."}}),
                 QStringLiteral("Confira:\n\nemail: E-mail inválido.\nnome: obrigatório"));
        // resumo escapes HTML in the name: & becomes &amp;, and < and > become &lt; and &gt;. City
        // and state are joined as Lages/SC.
        QCOMPARE(MeuCadastroRegras::resumo(Cadastro{"A & <B>", "a@b.c", "Lages", "SC"}),
                 QStringLiteral("<b>Conferir antes de cadastrar</b><br><br><table><tr><td>Nome:</td><td>A &amp; &lt;B&gt;"
                                "</td></tr><tr><td>E-mail:</td><td>a@b.c</td></tr><tr><td>Cidade:</td><td>Lages/SC</td>"
                                "</tr></table><br>O servidor do Tarvela manda uma mensagem para esse e-mail, com um link "
                                "e um código de 6 dígitos, para confirmar. O cadastro é gratuito.<br><br>Cadastrar?"));
        // With an empty state, the city is shown alone, with no slash.
        QVERIFY(MeuCadastroRegras::resumo(Cadastro{"A", "a@b.c", "Lages", ""}).contains("<td>Lages</td>"));
        // There are 27 state codes; the combo adds one empty entry for a total of 28.
        QCOMPARE(MeuCadastroRegras::ufs().size(), 27);
        QVERIFY(MeuCadastroRegras::fichaMudou(Cadastro{"A", "a@b.c", "C", "SC"}, Cadastro{"A", "A@b.c", "C", "SC"}));
        QVERIFY(!MeuCadastroRegras::fichaMudou(Cadastro{" A ", "a@b.c ", "C", "SC"}, Cadastro{"A", "a@b.c", "C", "SC"}));
        // A state going from SC to empty counts as a change.
        QVERIFY(MeuCadastroRegras::fichaMudou(Cadastro{"A", "a@b.c", "C", ""}, Cadastro{"A", "a@b.c", "C", "SC"}));
    }

    // --- the screen --------------------------------------------------------------------------

    void montagem()
    {
        Tela t;
        auto *titulo = t.view.findChild<QLabel *>(QStringLiteral("tituloTela"));
        QCOMPARE(titulo->text(), QStringLiteral("Meu cadastro"));
        QVERIFY(t.view.findChild<QLabel *>(QStringLiteral("introducao"))->text().startsWith(
            QStringLiteral("O cadastro é <b>opcional e gratuito</b>")));
        QCOMPARE(t.nome->maxLength(), 120);
        QCOMPARE(t.nome->maximumWidth(), 420);
        QCOMPARE(t.nome->placeholderText(), QStringLiteral("o seu nome ou o da empresa"));
        QCOMPARE(t.email->maxLength(), 120);
        QCOMPARE(t.email->maximumWidth(), 420);
        QCOMPARE(t.email->placeholderText(), QStringLiteral("recebe a confirmação e o código do \"Esqueci minha senha\""));
        QCOMPARE(t.cidade->maxLength(), 60);
        QCOMPARE(t.cidade->maximumWidth(), 300);
        // There are 28 entries. Index 0 is "(não informar)" with empty data, then the 27 codes, AC
        // at index 1 through TO at index 27.
        QCOMPARE(t.uf->count(), 28);
        QCOMPARE(t.uf->itemText(0), QStringLiteral("(não informar)"));
        QCOMPARE(t.uf->itemData(0).toString(), QString());
        QCOMPARE(t.uf->itemText(1), QStringLiteral("AC"));
        QCOMPARE(t.uf->itemData(27).toString(), QStringLiteral("TO"));
        QCOMPARE(t.aceite->text(), QStringLiteral("Li e aceito os termos de uso e a política de privacidade"));
        QCOMPARE(t.cadastrar->toolTip(), QStringLiteral("Mostra o resumo e manda o cadastro ao servidor do Tarvela"));
        for (QPushButton *b : {t.alterar, t.cancelar, t.termos, t.privacidade, t.cadastrar, t.confirmarEmail}) {
            // Each button's width is pinned to its text width plus 36, with 120 as the floor. A
            // text 70 pixels wide gives 106, which is raised to 120; a text 100 wide gives 136.
            // Minimum equals maximum, so the layout cannot stretch the button.
            const int largura = qMax(b->fontMetrics().horizontalAdvance(b->text()) + 36, 120);
            QCOMPARE(b->minimumWidth(), largura);
            QCOMPARE(b->maximumWidth(), largura);
        }
        // None of these four can become a default button, the one Qt activates with Enter inside a
        // dialog.
        for (QPushButton *b : {t.alterar, t.cancelar, t.termos, t.privacidade})
            QVERIFY(!b->autoDefault() && !b->isDefault());

        // This object records the https URLs that the two clicks below open, in order, for the
        // final comparison.
        Testes::UrlsAbertas urls(QStringLiteral("https"));
        // The tooltips show the full addresses the buttons open.
        QCOMPARE(t.termos->toolTip(), Enderecos::termos);
        QCOMPARE(t.privacidade->toolTip(), Enderecos::privacidade);
        QVERIFY(Enderecos::termos.endsWith(QLatin1String("/tarvela/termos/")));
        QVERIFY(Enderecos::privacidade.endsWith(QLatin1String("/tarvela/privacidade/")));
        QTest::mouseClick(t.termos, Qt::LeftButton);
        QTest::mouseClick(t.privacidade, Qt::LeftButton);
        QCOMPARE(urls.urls(), (QList<QUrl>{QUrl(Enderecos::termos), QUrl(Enderecos::privacidade)}));
    }

    void semCadastro()
    {
        Tela t;
        QCOMPARE(t.situacao->text(), kSemCadastro);
        QCOMPARE(t.situacao->styleSheet(), QString());
        QVERIFY(t.visivel(t.aceite) && t.visivel(t.cadastrar) && t.visivel(t.termos) && t.visivel(t.privacidade));
        QVERIFY(!t.visivel(t.confirmarEmail) && !t.visivel(t.alterar) && !t.visivel(t.cancelar));
        QVERIFY(t.nome->isEnabled() && !t.nome->isReadOnly() && t.uf->isEnabled());
        // The state box is as wide as its entries; without the edit buttons the links start at
        // the margin, under the check box.
        QVERIFY(t.uf->width() < t.cidade->width());
        // QTRY is used because positions settle only after the event loop processes the layout.
        // The macro retries until the two x values agree or it times out.
        QTRY_COMPARE(t.termos->x(), t.aceite->x());

        // The enable rule of "Fazer o cadastro...".
        QVERIFY(!t.cadastrar->isEnabled());
        // Accepting alone is not enough while the fields are empty.
        t.aceite->setChecked(true);
        QVERIFY(!t.cadastrar->isEnabled());
        // An empty name keeps the button off even with a valid e-mail and city.
        t.preencher("", "maria@exemplo.com.br", "Lages");
        QVERIFY(!t.cadastrar->isEnabled());
        t.nome->setText("Maria");
        QVERIFY(t.cadastrar->isEnabled());
        t.aceite->setChecked(false);
        QVERIFY(!t.cadastrar->isEnabled());
        t.aceite->setChecked(true);
        t.email->setText("maria@exemplo");
        QVERIFY(!t.cadastrar->isEnabled());
        t.email->setText("  maria@exemplo.com  ");
        QVERIFY(t.cadastrar->isEnabled());
        // A city made only of spaces counts as empty.
        t.cidade->setText("   ");
        QVERIFY(!t.cadastrar->isEnabled());
    }

    void cadastrarIncompletoAvisa()
    {
        Tela t;
        t.preencher("Maria", "maria@", "");
        QString titulo, texto;
        // The handler is set before the call because the modal box blocks that call until it is
        // answered.
        Testes::aoAbrirModal([&](QWidget *caixa) {
            titulo = caixa->windowTitle();
            texto = Testes::textoDaCaixa(caixa);
            responder(caixa);
        });
        // Calling cadastrar() directly skips the disabled button, so the view has to check the
        // form itself. It warns with the problem list sorted by field and sends nothing.
        t.view.cadastrar();
        QCOMPARE(titulo, QStringLiteral("Meu cadastro"));
        QCOMPARE(texto, QStringLiteral("Confira:\n\ncidade: obrigatório\nemail: E-mail inválido."));
        // quantidade counts the requests the fake received, so zero means nothing was sent.
        QCOMPARE(servico_->quantidade(), 0);
    }

    // The whole first registration: summary, busy state, success box, confirmation by code.
    void cadastroCompleto()
    {
        Tela t;
        QSignalSpy mudou(&t.view, &MeuCadastroView::cadastroMudou);
        // The name has spaces around it and angle brackets. The summary and the stored record both
        // get the trimmed name, and only resumo escapes it.
        t.preencher("  Maria <Souza>  ", "maria@exemplo.com.br", "Lages", "SC");
        t.aceite->setChecked(true);

        // "Voltar" sends nothing.
        QString resumo;
        Testes::aoAbrirModal([&](QWidget *caixa) {
            resumo = Testes::textoDaCaixa(caixa);
            QVERIFY(Testes::botao(caixa, QStringLiteral("Cadastrar")));
            responder(caixa, QStringLiteral("Voltar"));
        });
        QTest::mouseClick(t.cadastrar, Qt::LeftButton);
        QCOMPARE(resumo, MeuCadastroRegras::resumo(Cadastro{"Maria <Souza>", "maria@exemplo.com.br", "Lages", "SC"}));
        QCOMPARE(servico_->quantidade(), 0);
        // After Voltar the form was not stored either: the cad_nome key still returns the given
        // default.
        QCOMPARE(CfgApp::valor(QStringLiteral("cad_nome"), QStringLiteral("<ausente>")), QStringLiteral("<ausente>"));

        // While the request is out, the screen is busy.
        QString textoOcupado;
        bool habilitadoOcupado = true;
        // The fake reports each request. Only the installations path matters here; at that moment
        // the button must show the busy text and be disabled.
        connect(servico_, &ServicoFalso::pedidoRecebido, this, [&](const Testes::PedidoRecebido &p) {
            if (p.caminho != ServicoFalso::caminhoInstalacoes())
                return;
            textoOcupado = t.cadastrar->text();
            habilitadoOcupado = t.cadastrar->isEnabled();
        });
        QString sucesso, tituloDialogo;
        bool confirmouNaTela = false;
        // The nested handlers follow the order of the modals: summary, then the success box, then
        // the confirmation dialog. Each inner handler is registered inside the outer one before
        // that one answers, so it is in place when the next modal opens.
        Testes::aoAbrirModal([&](QWidget *caixa) {
            QVERIFY(Testes::textoDaCaixa(caixa).startsWith(QStringLiteral("<b>Conferir")));
            Testes::aoAbrirModal([&](QWidget *info) {
                sucesso = Testes::textoDaCaixa(info);
                QCOMPARE(qobject_cast<QMessageBox *>(info)->icon(), QMessageBox::Information);
                // By now the screen shows the registration.
                QCOMPARE(t.situacao->text(), kPendente);
                Testes::aoAbrirModal([&](QWidget *dialogo) {
                    tituloDialogo = dialogo->windowTitle();
                    auto *codigo = dialogo->findChild<QLineEdit *>(QStringLiteral("codigo"));
                    // This types the code the fake put in its last e-mail. The field turning
                    // disabled after the click shows the code was accepted.
                    QTest::keyClicks(codigo, servico_->ultimoEmail().codigo);
                    dialogo->findChild<QPushButton *>(QStringLiteral("confirmarCodigo"))->click();
                    QTRY_VERIFY(!codigo->isEnabled());
                    confirmouNaTela = true;
                    // ...and it closes by itself.
                });
                responder(info);
            });
            responder(caixa, QStringLiteral("Cadastrar"));
        });
        QTest::mouseClick(t.cadastrar, Qt::LeftButton);
        // Waits up to 10 seconds for the code to be confirmed and for no modal to remain open,
        // since the dialog closes by itself.
        QTRY_VERIFY_WITH_TIMEOUT(confirmouNaTela && !QApplication::activeModalWidget(), 10000);

        QCOMPARE(textoOcupado, QStringLiteral("Cadastrando..."));
        QVERIFY(!habilitadoOcupado);
        // The address is masked: from the local part only the first letter is kept, then three
        // asterisks, so maria becomes m***.
        QCOMPARE(sucesso, QStringLiteral("✅ Cadastro feito.\n\nAgora confirme o seu e-mail: enviamos uma mensagem para "
                                         "m***@exemplo.com.br com um link (e um código de 6 dígitos)."));
        QCOMPARE(tituloDialogo, QStringLiteral("Confirme o seu e-mail"));
        QTRY_COMPARE(t.situacao->text(), kConfirmado);
        // At least two emissions are required; the exact count is not fixed here.
        QVERIFY(mudou.size() >= 2);
        QCOMPARE(t.cadastrar->text(), QStringLiteral("Fazer o cadastro..."));
        // Once confirmed, the form is locked. Register, acceptance and confirm are hidden, edit is
        // shown, and the button text is back from its busy text.
        QVERIFY(!t.visivel(t.cadastrar) && !t.visivel(t.aceite) && !t.visivel(t.confirmarEmail));
        QVERIFY(t.visivel(t.alterar) && t.nome->isReadOnly());
        // The stored name is trimmed but not escaped.
        QCOMPARE(Ativacao::cadastro().nome, QStringLiteral("Maria <Souza>"));
        QCOMPARE(Ativacao::cadastro().uf, QStringLiteral("SC"));
        QVERIFY(Ativacao::emailConfirmado());
    }

    // Without a credential store the registration's key stays in the database: said once where the registration
    // completes, and on the screen while it lasts; with a store, neither.
    void chaveSemCofre_data()
    {
        // Each row runs the same registration once without a credential store and once with one.
        QTest::addColumn<bool>("temCofre");
        QTest::newRow("no credential store") << false;
        QTest::newRow("with a credential store") << true;
    }
    void chaveSemCofre()
    {
        QFETCH(bool, temCofre);
        // CofreDeTeste sets whether a credential store is available for this run.
        Testes::CofreDeTeste cofre(temCofre);
        // The e-mail is confirmed at registration, so no confirmation dialog follows the success
        // box and only two modals need handlers.
        servico_->confirmarNoCadastro = true;
        Tela t;
        auto *aviso = t.view.findChild<QLabel *>(QStringLiteral("avisoTokenSemCofre"));
        // The warning label exists from the start but stays hidden before any registration.
        QVERIFY(aviso && !t.visivel(aviso));
        t.preencher("Maria", "maria@exemplo.com.br", "Lages");
        t.aceite->setChecked(true);
        QString sucesso;
        Testes::aoAbrirModal([&](QWidget *caixa) {
            Testes::aoAbrirModal([&](QWidget *info) {
                sucesso = Testes::textoDaCaixa(info);
                responder(info);
            });
            responder(caixa, QStringLiteral("Cadastrar"));
        });
        QTest::mouseClick(t.cadastrar, Qt::LeftButton);
        QTRY_VERIFY(!sucesso.isEmpty());
        QCOMPARE(ApiHttp::tokenForaDoCofre(), !temCofre);
        // The success text is built by mensagemDoCadastroFeito and includes the warning only when
        // the key stayed outside the store.
        QCOMPARE(sucesso, MeuCadastroRegras::mensagemDoCadastroFeito(QStringLiteral("✅ Cadastro feito."), !temCofre));
        QCOMPARE(sucesso.contains(MeuCadastroRegras::avisoTokenSemCofre()), !temCofre);
        QCOMPARE(t.visivel(aviso), !temCofre);
        QCOMPARE(aviso->text(), MeuCadastroRegras::avisoTokenSemCofre());
        // As the screen is built again at the next start.
        Tela outra;
        // A second screen reads the state from scratch, so its warning comes from stored data, not
        // from the first screen's reply.
        QCOMPARE(outra.visivel(outra.view.findChild<QLabel *>(QStringLiteral("avisoTokenSemCofre"))), !temCofre);
    }

    void cadastroRecusadoMantemOsDados()
    {
        // The fake answers the registration with 422 and a per-field error in campos.
        servico_->forcar(ServicoFalso::caminhoInstalacoes(),
                         ServicoFalso::erro(422, "cadastro_invalido", {{"campos", QJsonObject{{"email", "não existe"}}}}));
        Tela t;
        QSignalSpy mudou(&t.view, &MeuCadastroView::cadastroMudou);
        t.preencher("Maria", "maria@exemplo.com.br", "Lages", "RS");
        t.aceite->setChecked(true);
        QString aviso;
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        Testes::aoAbrirModal([&](QWidget *caixa) {
            Testes::aoAbrirModal([&](QWidget *falha) {
                aviso = Testes::textoDaCaixa(falha);
                icone = qobject_cast<QMessageBox *>(falha)->icon();
                responder(falha);
            });
            responder(caixa, QStringLiteral("Cadastrar"));
        });
        QTest::mouseClick(t.cadastrar, Qt::LeftButton);
        QTRY_VERIFY(!aviso.isEmpty());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // The field key email is shown as E-mail, between a header and a closing hint.
        QCOMPARE(aviso, QStringLiteral("O servidor não aceitou alguns dados do cadastro:\n\nE-mail: não existe\n\n"
                                       "Corrija e tente de novo."));
        QCOMPARE(icone, QMessageBox::Warning);
        QCOMPARE(t.nome->text(), QStringLiteral("Maria"));
        QCOMPARE(t.email->text(), QStringLiteral("maria@exemplo.com.br"));
        QCOMPARE(t.uf->currentData().toString(), QStringLiteral("RS"));
        QVERIFY(t.aceite->isChecked());
        // The record stored before sending is kept after the refusal. The instance is still not
        // activated and the situation stays at no registration.
        QCOMPARE(Ativacao::cadastro().email, QStringLiteral("maria@exemplo.com.br"));
        QCOMPARE(Ativacao::cadastro().uf, QStringLiteral("RS"));
        QCOMPARE(t.situacao->text(), kSemCadastro);
        QCOMPARE(t.cadastrar->text(), QStringLiteral("Fazer o cadastro..."));
        QVERIFY(t.cadastrar->isEnabled());
        // A refused registration emits no change.
        QCOMPARE(mudou.size(), 0);
        QVERIFY(!Ativacao::ativado());
    }

    void registradoTravadoEdicao()
    {
        // The starting point is a confirmed registration built from the test record: Maria Souza,
        // Lages, SC.
        QVERIFY(registrar(true));
        Tela t;
        QSignalSpy mudou(&t.view, &MeuCadastroView::cadastroMudou);
        QCOMPARE(t.situacao->text(), kConfirmado);
        QCOMPARE(t.situacao->styleSheet(), MeuCadastroRegras::estiloSituacao(Situacao::Confirmado));
        QCOMPARE(t.nome->text(), QStringLiteral("Maria Souza"));
        QCOMPARE(t.uf->currentText(), QStringLiteral("SC"));
        for (QLineEdit *c : {t.nome, t.email, t.cidade})
            QVERIFY(c->isReadOnly() && !c->isEnabled());
        QVERIFY(!t.uf->isEnabled());
        QVERIFY(t.visivel(t.alterar) && t.visivel(t.cancelar));
        QVERIFY(!t.visivel(t.aceite) && !t.visivel(t.cadastrar) && !t.visivel(t.confirmarEmail));
        // Cancelar is shown but off while locked, as the botoes rule gives for a non-editable
        // form.
        QVERIFY(t.alterar->isEnabled() && !t.cancelar->isEnabled());
        QCOMPARE(t.alterar->text(), QStringLiteral("Alterar"));
        // There must be more than 40 pixels between Cancelar's right edge and the links; QTRY
        // waits for the layout to settle.
        QTRY_VERIFY(t.termos->x() - t.cancelar->geometry().right() > 40);

        // Unlocked, nothing changed: both buttons off.
        QTest::mouseClick(t.alterar, Qt::LeftButton);
        QVERIFY(t.nome->isEnabled() && !t.nome->isReadOnly() && t.uf->isEnabled());
        QVERIFY(!t.alterar->isEnabled() && !t.cancelar->isEnabled());
        // Any change switches the text to Salvar and turns both buttons on.
        t.cidade->setText(QStringLiteral("Curitibanos"));
        QCOMPARE(t.alterar->text(), QStringLiteral("Salvar"));
        QVERIFY(t.alterar->isEnabled() && t.cancelar->isEnabled());
        // With the city emptied the form still differs, so Cancelar stays on, but it is
        // incomplete, so Salvar is off.
        t.cidade->setText(QString());
        QVERIFY(!t.alterar->isEnabled() && t.cancelar->isEnabled());

        // "Cancelar" brings the stored values back and locks.
        QTest::mouseClick(t.cancelar, Qt::LeftButton);
        QCOMPARE(t.cidade->text(), QStringLiteral("Lages"));
        QVERIFY(t.cidade->isReadOnly());
        QCOMPARE(t.alterar->text(), QStringLiteral("Alterar"));
        // Only registrar's request has reached the fake; cancelling sent nothing.
        QCOMPARE(servico_->quantidade(), 1);

        // Save a new city and no state: sent, stored, locked, no dialog.
        Testes::VigiaDialogos vigia;
        QTest::mouseClick(t.alterar, Qt::LeftButton);
        // The spaces around the city are trimmed before storing and sending. Index 0 means no
        // state, which is stored and sent as empty.
        t.cidade->setText(QStringLiteral("  Curitibanos "));
        t.uf->setCurrentIndex(0);
        QTest::mouseClick(t.alterar, Qt::LeftButton);
        // The button goes off while the request is out. The lock comes only when the reply
        // arrives, hence the QTRY.
        QVERIFY(!t.alterar->isEnabled());
        QTRY_VERIFY(t.cidade->isReadOnly());
        QCOMPARE(Ativacao::cadastro().cidade, QStringLiteral("Curitibanos"));
        QCOMPARE(Ativacao::cadastro().uf, QString());
        QCOMPARE(servico_->instalacoes().first().cidade, QStringLiteral("Curitibanos"));
        QCOMPARE(servico_->instalacoes().first().uf, QString());
        // Exactly one change is emitted for the one successful save.
        QCOMPARE(mudou.size(), 1);
        QCOMPARE(vigia.titulos(), QStringList());
        // Changing the city and state leaves the e-mail confirmed.
        QVERIFY(Ativacao::emailConfirmado());
    }

    void salvarQueFalha()
    {
        QVERIFY(registrar(true));
        // The save path is forced to fail only after registrar has finished, so only the save hits
        // the error.
        servico_->forcar(ServicoFalso::caminhoCadastro(), ServicoFalso::erro(500, "falha_interna"));
        Tela t;
        QSignalSpy mudou(&t.view, &MeuCadastroView::cadastroMudou);
        QTest::mouseClick(t.alterar, Qt::LeftButton);
        t.nome->setText(QStringLiteral("Maria S."));
        QString aviso;
        Testes::aoAbrirModal([&](QWidget *caixa) {
            aviso = Testes::textoDaCaixa(caixa);
            responder(caixa);
        });
        QTest::mouseClick(t.alterar, Qt::LeftButton);
        QTRY_VERIFY(!aviso.isEmpty());
        // The message shows the code and the error name. Nothing is stored, and the form stays
        // unlocked with the user's edit so the save can be tried again.
        QCOMPARE(aviso, QStringLiteral("Não foi possível salvar no servidor:\nCódigo 500 falha_interna\n\nNada foi mudado. "
                                       "Confira e tente de novo."));
        QCOMPARE(Ativacao::cadastro().nome, QStringLiteral("Maria Souza"));
        QCOMPARE(t.nome->text(), QStringLiteral("Maria S."));
        QVERIFY(!t.nome->isReadOnly());
        QVERIFY(t.alterar->isEnabled() && t.cancelar->isEnabled());
        QCOMPARE(t.alterar->text(), QStringLiteral("Salvar"));
        QCOMPARE(mudou.size(), 0);
    }

    // The same address in other letters is no new address: no confirmation opens.
    void emailSoNaCaixaNaoConfirma()
    {
        // The starting point is a registration whose e-mail is still pending.
        QVERIFY(registrar(false));
        Tela t;
        QCOMPARE(t.situacao->text(), kPendente);
        QVERIFY(t.visivel(t.confirmarEmail));
        Testes::VigiaDialogos vigia;
        QTest::mouseClick(t.alterar, Qt::LeftButton);
        // Only the letter case differs. The new spelling is stored, but it is not treated as a new
        // address.
        t.email->setText(QStringLiteral("Maria@Exemplo.com.BR"));
        QTest::mouseClick(t.alterar, Qt::LeftButton);
        QTRY_VERIFY(t.email->isReadOnly());
        // A short wait so a dialog that opens late would still be recorded before the check.
        QTest::qWait(100);
        QCOMPARE(vigia.titulos(), QStringList());
        QCOMPARE(Ativacao::cadastro().email, QStringLiteral("Maria@Exemplo.com.BR"));
        QVERIFY(Ativacao::emailPendente());
        // Still only the one e-mail sent at registration.
        QCOMPARE(servico_->emails().size(), 1);
    }

    // A new address: the confirmation opens; "Corrigir o e-mail" comes back unlocked, the
    // address selected.
    void novoEmailECorrecao()
    {
        QVERIFY(registrar(true));
        Tela t;
        QSignalSpy mudou(&t.view, &MeuCadastroView::cadastroMudou);
        QTest::mouseClick(t.alterar, Qt::LeftButton);
        t.email->setText(QStringLiteral("nova@exemplo.com.br"));
        QString endereco;
        // The dialog shows the masked new address; QTRY is used because the label may be filled
        // after the dialog opens. Clicking corrigir closes the dialog.
        Testes::aoAbrirModal([&](QWidget *dialogo) {
            auto *rotulo = dialogo->findChild<QLabel *>(QStringLiteral("endereco"));
            QTRY_VERIFY(rotulo->text().contains(QStringLiteral("n***@exemplo.com.br")));
            endereco = rotulo->text();
            dialogo->findChild<QPushButton *>(QStringLiteral("corrigir"))->click();
        });
        QTest::mouseClick(t.alterar, Qt::LeftButton);
        QTRY_VERIFY(!endereco.isEmpty());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // The confirmed address stays valid meanwhile.
        QVERIFY(endereco.endsWith(QStringLiteral("Até lá, continua valendo o e-mail atual.")));
        // The fake sent the e-mail to the new address, and the stored record already holds it. The
        // situation goes back to pending even though the old address was confirmed.
        QCOMPARE(servico_->ultimoEmail().para, QStringLiteral("nova@exemplo.com.br"));
        QCOMPARE(Ativacao::cadastro().email, QStringLiteral("nova@exemplo.com.br"));
        QVERIFY(Ativacao::emailPendente());
        QCOMPARE(t.situacao->text(), kPendente);
        QVERIFY(t.visivel(t.confirmarEmail));
        // After "Corrigir o e-mail" the field is unlocked, selected and focused, ready to be typed
        // over.
        QVERIFY(!t.email->isReadOnly() && t.email->isEnabled());
        QCOMPARE(t.email->selectedText(), QStringLiteral("nova@exemplo.com.br"));
        QCOMPARE(t.view.focusWidget(), t.email);
        QCOMPARE(mudou.size(), 2);
    }

    void confirmarEmailReabreODialogo()
    {
        QVERIFY(registrar(false));
        Tela t;
        QSignalSpy mudou(&t.view, &MeuCadastroView::cadastroMudou);
        QString titulo;
        Testes::aoAbrirModal([&](QWidget *dialogo) {
            titulo = dialogo->windowTitle();
            // Opening the e-mail's link confirms on the fake while the dialog is up, and fechar
            // then closes the dialog right away.
            QVERIFY(servico_->abrirLink(servico_->ultimoEmail().link));
            dialogo->findChild<QPushButton *>(QStringLiteral("fechar"))->click();
        });
        QTest::mouseClick(t.confirmarEmail, Qt::LeftButton);
        QCOMPARE(titulo, QStringLiteral("Confirme o seu e-mail"));
        QCOMPARE(mudou.size(), 1);
        // Closed before the dialog heard of it: still pending here, locked as before.
        QCOMPARE(t.situacao->text(), kPendente);
        QVERIFY(t.email->isReadOnly());
    }

    // A stored state code outside the list (edited by hand) reads as "not given".
    void ufForaDaLista()
    {
        QVERIFY(registrar(true));
        // An unknown state is written straight into the stored settings after registering.
        CfgApp::salvar(QStringLiteral("cad_uf"), QStringLiteral("XX"));
        Tela t;
        // The screen shows index 0 for the unknown code, not the -1 that findData alone would
        // give.
        QCOMPARE(t.uf->currentIndex(), 0);
        QCOMPARE(t.alterar->text(), QStringLiteral("Alterar"));
        QTest::mouseClick(t.alterar, Qt::LeftButton);
        // Unlocking already shows Salvar with both buttons on. The form's empty state differs from
        // the stored XX, and fichaMudou counts that as a change.
        QCOMPARE(t.alterar->text(), QStringLiteral("Salvar"));
        QVERIFY(t.alterar->isEnabled() && t.cancelar->isEnabled());
        // Case counts too.
        CfgApp::salvar(QStringLiteral("cad_uf"), QStringLiteral("sc"));
        // carregar reloads the stored record into the form. Lowercase sc does not match SC, so the
        // index is 0 again.
        t.view.carregar();
        QCOMPARE(t.uf->currentIndex(), 0);
    }

    // A reply for a screen that is gone is dropped.
    void telaFechadaAntesDaResposta()
    {
        QVERIFY(registrar(true));
        // The save path gets a successful reply delayed by 200 ms.
        RespostaFalsa lenta = RespostaFalsa::json(200, "{\"ok\":true}");
        lenta.atrasoMs = 200;
        servico_->forcar(ServicoFalso::caminhoCadastro(), lenta);
        {
            Tela t;
            QTest::mouseClick(t.alterar, Qt::LeftButton);
            t.cidade->setText(QStringLiteral("Outra"));
            QTest::mouseClick(t.alterar, Qt::LeftButton);
            // Waits for two requests, the registration and the save, so the save has gone out
            // before the block ends and destroys the screen.
            QVERIFY(servico_->esperarPedidos(2));
        }
        // 400 ms, twice the delay, lets the late reply arrive. The city staying Lages shows that
        // the reply was not applied.
        QTest::qWait(400);
        QCOMPARE(Ativacao::cadastro().cidade, QStringLiteral("Lages"));
    }
};

// QTEST_MAIN creates the application object that widgets need and runs every private slot of the
// test class.
QTEST_MAIN(TestMeuCadastroView)
#include "test_meu_cadastro_view.moc"
