/*
 * Drives the forgotten-password dialog end to end against a fake HTTP service. Each test prepares
 * the environment, registers a handler that runs once the modal opens, then calls
 * SenhaDesktopDialog::redefinir, whose boolean result says whether a new password was stored.
 * Inside the handler the test clicks buttons by caption, types into fields found by object name,
 * and records page index, status text and focus into locals. Those locals are checked only after
 * redefinir returns. The fake records every request it receives, can queue, force or delay replies
 * per path, and mails the code the dialog must confirm. The dialog moves through three pages in
 * order: asking for the code (0), confirming it (1) and setting the new password (2).
 */
#include "acesso.h"
#include "cadastro/api_http.h"
#include "login/auth_sistema.h"
#include "dialogo_modal.h"
#include "login_no_servico.h"
#include "senha_desktop_dialog.h"
#include "senha_regras.h"
#include "vigia_dialogos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using BrivelAcesso::SenhaDesktopDialog;
using Testes::ServicoFalso;

namespace {

// The widget must be the dialog itself, because qobject_cast yields null for any other widget and
// the call goes through that pointer unchecked; pass only the widget handed to the modal handler.
int pagina(QWidget *d)
{
    return qobject_cast<SenhaDesktopDialog *>(d)->paginaAtual();
}

// Only the current page is on screen.
bool soAPaginaAtual(QWidget *d)
{
    // Array position is compared with the page index, so paginaPedido is page 0, paginaCodigo page
    // 1 and paginaNovaSenha page 2; reordering these names breaks every page check.
    const char *nomes[] = {"paginaPedido", "paginaCodigo", "paginaNovaSenha"};
    for (int i = 0; i < 3; ++i) {
        // Fails on a visible page that is not current, or on a hidden current page. For example,
        // on page 1 paginaCodigo must be visible and the other two hidden. Each name must exist as
        // a child, since findChild's result is used directly.
        if (d->findChild<QWidget *>(QString::fromLatin1(nomes[i]))->isVisible() != (i == pagina(d)))
            return false;
    }
    return true;
}

// Finds the status label by object name; the other helpers use it without a null check.
QLabel *status(QWidget *d)
{
    return d->findChild<QLabel *>(QStringLiteral("status"));
}

// The status line as the user sees it: empty when hidden.
QString mensagem(QWidget *d)
{
    QLabel *s = status(d);
    // isVisibleTo(d) asks whether the label would show with the dialog, so a hidden label yields
    // an empty string even if old text is still in it. Tests compare with QString() to mean that
    // no message is shown.
    return s->isVisibleTo(d) ? s->text() : QString();
}

QLineEdit *campo(QWidget *d, const char *nome)
{
    // Delegates to the shared helper that finds a line edit by object name. The names used here
    // are codigo, login, novaSenha and confirmacao.
    return Testes::campoDoDialogo(d, nome);
}

void clicar(QWidget *d, const QString &texto)
{
    // Tests read the page and status right after this returns, so they rely on the click's
    // handling, including any request it starts, being finished by then.
    Testes::botao(d, texto)->click();
}

// Asks for a code and types the one the fake mailed, reaching the new-password page.
void chegarNaNovaSenha(QWidget *d, ServicoFalso &servico)
{
    clicar(d, QStringLiteral("Enviar o código"));
    // The code is read only after the request, because the fake produces and mails it while
    // handling that request.
    campo(d, "codigo")->setText(servico.ultimoEmail().codigo);
    clicar(d, QStringLiteral("Confirmar o código"));
}

// Common ending of several error texts, kept in one place so the expectations stay in step with
// the dialog's wording.
const QString suporte = QStringLiteral("Fale com o suporte: suporte@brivel.com.br.");

} // namespace

// Each private slot is a test case that QtTest runs in declaration order, with cleanup() after
// each one and cleanupTestCase() once at the end. A slot ending in _data supplies the rows for the
// slot of the same name.
class TestSenhaDesktopDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // The wait is a static setting and some tests shorten it, so it is reset after every case
        // to keep later cases on their own timing.
        SenhaDesktopDialog::usarEsperaMs(0);
        // A dialog or message box left open by a handler that stopped early would block the next
        // test; this catches it here.
        QVERIFY(!QApplication::activeModalWidget());
    }
    // Runs the shared helper that clears the data the cases created, once after the last case.
    void cleanupTestCase() { Testes::limparDados(); }

    void esperaPadrao()
    {
        // The default wait is 25000 ms. A positive value replaces it, and -1 restores the default:
        // 300 reads back as 300, then -1 reads back as 25000.
        QCOMPARE(SenhaDesktopDialog::esperaMs(), 25000);
        SenhaDesktopDialog::usarEsperaMs(300);
        QCOMPARE(SenhaDesktopDialog::esperaMs(), 300);
        SenhaDesktopDialog::usarEsperaMs(-1);
        QCOMPARE(SenhaDesktopDialog::esperaMs(), 25000);
    }

    void semRecurso_data()
    {
        // Row 0 removes the requisitar hook and row 1 removes definirCredenciais; with either one
        // missing, redefinir must refuse before sending anything.
        QTest::addColumn<int>("falta");
        QTest::newRow("sem requisitar") << 0;
        QTest::newRow("sem definirCredenciais") << 1;
    }
    void semRecurso()
    {
        QFETCH(int, falta);
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        // Copies the current product configuration, clears one hook and installs the copy with
        // configurar.
        BrivelAcesso::Produto p = BrivelAcesso::produto();
        if (falta == 0)
            p.requisitar = nullptr;
        else
            p.definirCredenciais = nullptr;
        BrivelAcesso::configurar(p);
        // Drops the requests made during registration, so the final count of 0 shows that
        // redefinir itself sent nothing.
        ambiente.servico.limparPedidos();
        QString titulo, texto;
        // Only a message box is expected here. Its title and text are captured and OK is clicked
        // so that redefinir can return.
        Testes::aoAbrirModal([&](QWidget *w) {
            titulo = w->windowTitle();
            texto = Testes::textoDaCaixa(w);
            static_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click();
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QCOMPARE(titulo, QStringLiteral("Esqueci minha senha"));
        QCOMPARE(texto, QStringLiteral("Recurso não configurado neste programa. ") + suporte);
        QCOMPARE(ambiente.servico.quantidade(), 0);
    }

    // Without the service's token nothing can be mailed: the reason, and no dialog.
    void semToken()
    {
        Testes::ComServico ambiente;
        // Unlike the other cases, this one does not call registrarComLogin, so a login and
        // password exist locally while the installation holds no service token.
        AuthSistema::configurarModuloAcesso();
        QVERIFY(AuthSistema::definirCredenciais(QStringLiteral("ana"), QStringLiteral("1234")));
        QString titulo, texto;
        QStringList classes;
        Testes::aoAbrirModal([&](QWidget *w) {
            titulo = w->windowTitle();
            texto = Testes::textoDaCaixa(w);
            // Class names are collected to show that exactly one QMessageBox opened and the dialog
            // itself never appeared.
            classes << QString::fromLatin1(w->metaObject()->className());
            static_cast<QMessageBox *>(w)->button(QMessageBox::Ok)->click();
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QCOMPARE(classes, QStringList{"QMessageBox"});
        QCOMPARE(titulo, QStringLiteral("Esqueci minha senha"));
        QCOMPARE(texto, QStringLiteral("Este computador ainda não está ativado no servidor do Tarvela, então não há como "
                                       "enviar o código por aqui.\n\n")
                            + suporte);
        QCOMPARE(ambiente.servico.quantidade(), 0);
    }

    void hospedeRecusaEmSilencio()
    {
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        BrivelAcesso::Produto p = BrivelAcesso::produto();
        // Starts as a non-null value that is never dereferenced, so the final comparison shows
        // podeRedefinir really was called and received the given parent.
        QWidget *pedidoPor = reinterpret_cast<QWidget *>(1);
        // The host hook vetoes the reset. redefinir must then return false and show nothing of its
        // own, neither the dialog nor a message.
        p.podeRedefinir = [&pedidoPor](QWidget *pai) {
            pedidoPor = pai;
            return false;
        };
        BrivelAcesso::configurar(p);
        QWidget pai;
        Testes::VigiaDialogos vigia;
        QVERIFY(!SenhaDesktopDialog::redefinir(&pai));
        // The 50 ms wait gives any queued window time to appear before the watcher's title list is
        // checked to be empty.
        QTest::qWait(50);
        QVERIFY(vigia.titulos().isEmpty());
        QCOMPARE(pedidoPor, &pai);
    }

    // Request → code → new password, against the fake service; the password never travels.
    void caminhoCompleto()
    {
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        // Clears the registration traffic so exactly three requests are counted at the end.
        ambiente.servico.limparPedidos();

        QString titulo, textoPedido, aviso, textoCodigo, tituloOk, textoOk, loginPreenchido;
        int largura = 0, paginaInicial = -1, paginaDepoisDoPedido = -1, paginaDepoisDoCodigo = -1;
        bool statusOculto = false, focoNoCodigo = false, focoNaSenha = false, codigoVazio = false;
        // mensagemNoSucesso starts as a question mark, so the final check for an empty string also
        // proves the inner handler ran. estavaOcupado likewise starts true so reading it is
        // proven.
        QString mensagemAntes, mensagemNoSucesso = QStringLiteral("?");
        bool estavaOcupado = true, paginasCertas = false;
        int alturaDoPedido = 0, alturaDaNovaSenha = 0;
        // Values are only stored inside the handler and compared after redefinir returns. A
        // failing QCOMPARE inside the lambda would return from the lambda alone and leave the
        // dialog open.
        Testes::aoAbrirModal([&](QWidget *d) {
            titulo = d->windowTitle();
            largura = d->minimumWidth();
            paginaInicial = pagina(d);
            paginasCertas = soAPaginaAtual(d);
            alturaDoPedido = d->height();
            statusOculto = !status(d)->isVisibleTo(d);
            const auto rotulos = d->findChild<QWidget *>(QStringLiteral("paginaPedido"))->findChildren<QLabel *>();
            textoPedido = rotulos.value(0)->text();
            aviso = rotulos.value(1)->text();
            clicar(d, QStringLiteral("Enviar o código"));
            // Read after the click has returned, so the pages must be enabled again once the
            // request has finished.
            estavaOcupado = !d->findChild<QWidget *>(QStringLiteral("paginas"))->isEnabled();
            paginaDepoisDoPedido = pagina(d);
            paginasCertas = paginasCertas && soAPaginaAtual(d);
            textoCodigo = d->findChild<QLabel *>(QStringLiteral("textoCodigo"))->text();
            focoNoCodigo = d->focusWidget() == campo(d, "codigo");
            codigoVazio = campo(d, "codigo")->text().isEmpty();
            // Enter in the code field confirms, once.
            QTest::keyClicks(campo(d, "codigo"), ambiente.servico.ultimoEmail().codigo);
            // Typing the six digits and pressing Return in the code field confirms the code;
            // reaching page 2 shows that no button click is needed.
            QTest::keyClick(campo(d, "codigo"), Qt::Key_Return);
            paginaDepoisDoCodigo = pagina(d);
            paginasCertas = paginasCertas && soAPaginaAtual(d);
            alturaDaNovaSenha = d->height();
            // The login field arrives prefilled with the current login, which is ana from
            // registration.
            loginPreenchido = campo(d, "login")->text();
            focoNaSenha = d->focusWidget() == campo(d, "novaSenha");
            // The padded login checks trimming, since the stored login is expected to be Bia.
            // Verifying later with bia also shows that the login comparison ignores case.
            campo(d, "login")->setText(QStringLiteral("  Bia "));
            campo(d, "novaSenha")->setText(QStringLiteral("nova senha 9"));
            // A mismatched confirmation goes first, so the status shows the complaint and no
            // request goes out; the total of three requests confirms this.
            campo(d, "confirmacao")->setText(QStringLiteral("nova senha"));
            clicar(d, QStringLiteral("Redefinir a senha"));
            mensagemAntes = mensagem(d);
            campo(d, "confirmacao")->setText(QStringLiteral("nova senha 9"));
            // Nested handler for the success box that opens after the finishing call. It reads the
            // dialog's status at that moment, while the dialog is still alive.
            Testes::aoAbrirModal([&](QWidget *caixa) {
                // The old complaint is gone once the request went out.
                mensagemNoSucesso = mensagem(d);
                tituloOk = caixa->windowTitle();
                textoOk = Testes::textoDaCaixa(caixa);
                static_cast<QMessageBox *>(caixa)->button(QMessageBox::Ok)->click();
            });
            // Return in the confirmation field submits the form, the same as the Redefinir a senha
            // button.
            QTest::keyClick(campo(d, "confirmacao"), Qt::Key_Return);
        });
        // True only because the last step succeeded; every failing path in the other cases returns
        // false.
        QVERIFY(SenhaDesktopDialog::redefinir(nullptr));

        QCOMPARE(titulo, QStringLiteral("Esqueci minha senha"));
        QCOMPARE(largura, 420);
        QCOMPARE(paginaInicial, 0);
        QVERIFY(paginasCertas);
        // The dialog fits the page shown: the first page is shorter than the form of the last.
        QVERIFY2(alturaDoPedido < alturaDaNovaSenha, qPrintable(QStringLiteral("%1 %2").arg(alturaDoPedido).arg(alturaDaNovaSenha)));
        QVERIFY(statusOculto);
        QCOMPARE(textoPedido, QStringLiteral("Vamos enviar um <b>código de 6 números</b> para o e-mail do seu Meu cadastro "
                                             "(o mesmo do cadastro no servidor). Ele vale 10 minutos."));
        QCOMPARE(aviso, QStringLiteral("Isto redefine a senha de <b>acesso ao Tarvela</b> neste computador. Os seus dados "
                                       "não mudam."));
        QVERIFY(!estavaOcupado);
        QCOMPARE(paginaDepoisDoPedido, 1);
        QCOMPARE(textoCodigo, QStringLiteral("Enviamos um código para <b>m***@exemplo.com.br</b>.<br>Digite-o abaixo "
                                             "(vale 10 minutos; são 5 tentativas)."));
        QVERIFY(focoNoCodigo);
        QVERIFY(codigoVazio);
        QCOMPARE(paginaDepoisDoCodigo, 2);
        QCOMPARE(loginPreenchido, QStringLiteral("ana"));
        QVERIFY(focoNaSenha);
        QCOMPARE(mensagemAntes, QStringLiteral("A senha e a confirmação não coincidem."));
        QCOMPARE(mensagemNoSucesso, QString());
        QCOMPARE(tituloOk, QStringLiteral("Senha redefinida"));
        QCOMPARE(textoOk, QStringLiteral("A senha de acesso ao Tarvela foi redefinida."));

        // Stored here, trimmed login; the old password no longer opens.
        QCOMPARE(AuthSistema::loginAtual(), QStringLiteral("Bia"));
        QVERIFY(AuthSistema::verificarCredenciais(QStringLiteral("bia"), QStringLiteral("nova senha 9")));
        QVERIFY(!AuthSistema::verificarCredenciais(QStringLiteral("bia"), Testes::senhaDeTeste));

        // Three calls, in order, with their bodies; none carries the password.
        const QList<Testes::PedidoRecebido> pedidos = ambiente.servico.pedidos();
        // Expected order: request, confirm, finish. The first body is an empty object, the second
        // carries only the code, and the third carries an authorisation whose value starts with
        // az_.
        QCOMPARE(pedidos.size(), 3);
        QCOMPARE(pedidos.at(0).caminho, ServicoFalso::caminhoSenhaSolicitar());
        QCOMPARE(pedidos.at(0).corpo, QByteArray("{}"));
        QCOMPARE(pedidos.at(1).caminho, ServicoFalso::caminhoSenhaConfirmar());
        QCOMPARE(pedidos.at(1).corpo, "{\"codigo\":\"" + ambiente.servico.ultimoEmail().codigo.toLatin1() + "\"}");
        QCOMPARE(pedidos.at(2).caminho, ServicoFalso::caminhoSenhaConcluir());
        QVERIFY(pedidos.at(2).corpo.startsWith("{\"autorizacao\":\"az_"));
        for (const Testes::PedidoRecebido &p : pedidos) {
            QCOMPARE(p.metodo, QByteArray("POST"));
            QVERIFY(!p.corpo.contains("nova senha"));
            // Every call carries the installation's API token as a bearer header, including the
            // finishing call, which needs no code.
            QCOMPARE(p.cabecalho("Authorization"), "Bearer " + ApiHttp::tokenApi().toUtf8());
        }
        QCOMPARE(ambiente.servico.ultimoEmail().motivo, QStringLiteral("senha"));
        // The fake counts resets per installation; a count of 1 shows the finishing call took
        // effect exactly once.
        QCOMPARE(ambiente.servico.instalacoes().value(0).senhasRedefinidas, 1);
    }

    void notaDoAnfitriao()
    {
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        BrivelAcesso::Produto p = BrivelAcesso::produto();
        // The note is expected after a blank line following the fixed success text. The warning
        // replaces the default label and is shown as given, markup included.
        p.notaPosRedefinicao = QStringLiteral("Entre com a senha nova.");
        p.avisoRedefinicao = QStringLiteral("<i>aviso próprio</i>");
        BrivelAcesso::configurar(p);
        QString textoOk, aviso;
        Testes::aoAbrirModal([&](QWidget *d) {
            // Read before navigating: the label at index 1 of the new-password page carries the
            // host's warning. caminhoCompleto read the default warning from the request page
            // instead.
            aviso = d->findChild<QWidget *>(QStringLiteral("paginaNovaSenha"))->findChildren<QLabel *>().value(1)->text();
            chegarNaNovaSenha(d, ambiente.servico);
            campo(d, "novaSenha")->setText(QStringLiteral("abcd"));
            campo(d, "confirmacao")->setText(QStringLiteral("abcd"));
            Testes::aoAbrirModal([&](QWidget *caixa) {
                textoOk = Testes::textoDaCaixa(caixa);
                static_cast<QMessageBox *>(caixa)->button(QMessageBox::Ok)->click();
            });
            clicar(d, QStringLiteral("Redefinir a senha"));
        });
        QVERIFY(SenhaDesktopDialog::redefinir(nullptr));
        QCOMPARE(aviso, QStringLiteral("<i>aviso próprio</i>"));
        QCOMPARE(textoOk, QStringLiteral("A senha de acesso ao Tarvela foi redefinida.\n\nEntre com a senha nova."));
    }

    // An incomplete code is refused here, without a request.
    void codigoIncompleto_data()
    {
        // Five digits, nothing and a single digit must all be stopped locally with the same
        // message, leaving the dialog on page 1.
        QTest::addColumn<QString>("digitado");
        QTest::newRow("cinco numeros") << "12345";
        QTest::newRow("nada") << "";
        QTest::newRow("um numero") << "7";
    }
    void codigoIncompleto()
    {
        QFETCH(QString, digitado);
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        QString texto, visto;
        int pedidos = -1, paginaDepois = -1;
        Testes::aoAbrirModal([&](QWidget *d) {
            clicar(d, QStringLiteral("Enviar o código"));
            // Cleared after the request, so the count taken later covers only what confirming
            // sent.
            ambiente.servico.limparPedidos();
            QTest::keyClicks(campo(d, "codigo"), digitado);
            // displayText shows the field's placeholders. For every row, including the empty one,
            // at least one underscore remains visible, so the field carries an input mask.
            visto = campo(d, "codigo")->displayText();
            clicar(d, QStringLiteral("Confirmar o código"));
            texto = mensagem(d);
            // Gives a request sent without blocking time to reach the fake before the requests are
            // counted.
            QTest::qWait(50);
            pedidos = ambiente.servico.quantidade();
            paginaDepois = pagina(d);
            clicar(d, QStringLiteral("Cancelar"));
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QCOMPARE(texto, QStringLiteral("Digite os 6 números do código."));
        QCOMPARE(pedidos, 0);
        QCOMPARE(paginaDepois, 1);
        QVERIFY2(visto.contains(QLatin1Char('_')), qPrintable(visto));
    }

    void codigoCompleto_data()
    {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("completo");
        // Exactly six digits are required. The leading zero in 012345 is kept, while seven digits,
        // an underscore gap, a space or an empty string all fail.
        QTest::newRow("seis") << "012345" << true;
        QTest::newRow("cinco") << "12345" << false;
        QTest::newRow("sete") << "1234567" << false;
        QTest::newRow("com lacuna") << "123_45" << false;
        QTest::newRow("com espaco") << "123 45" << false;
        QTest::newRow("vazio") << "" << false;
    }
    void codigoCompleto()
    {
        QFETCH(QString, codigo);
        QFETCH(bool, completo);
        // Checks the rule on its own, without any dialog or service.
        QCOMPARE(BrivelAcesso::SenhaRegras::codigoCompleto(codigo), completo);
    }

    // What each confirmation reply does: back to asking for a code, or another try on the code page.
    void respostasDaConfirmacao_data()
    {
        QTest::addColumn<int>("statusHttp");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("paginaEsperada");
        QTest::addColumn<QString>("texto");
        // paginaEsperada 0 sends the user back to ask for a new code; 1 keeps the code page for
        // another try. Status 410 always goes back, using the server's mensagem when one is
        // present.
        QTest::newRow("410 com mensagem") << 410 << QByteArray(R"({"erro":"codigo_expirado","mensagem":"Venceu."})") << 0
                                          << "Venceu.";
        QTest::newRow("410 sem mensagem") << 410 << QByteArray(R"({"erro":"codigo_expirado"})") << 0
                                          << "Não foi possível confirmar o código (erro 410).";
        // Status 429 goes back only with erro tentativas_esgotadas. Any other erro, such as
        // devagar, stays on page 1 with the generic text.
        QTest::newRow("429 tentativas esgotadas") << 429 << QByteArray(R"({"erro":"tentativas_esgotadas"})") << 0
                                                  << "Não foi possível confirmar o código (erro 429).";
        QTest::newRow("429 outro codigo") << 429 << QByteArray(R"({"erro":"devagar"})") << 1
                                          << "Não foi possível confirmar o código (erro 429).";
        // With no body, 404 gets the fixed not-available text. With a mensagem, that text is used
        // after trimming, so the two spaces on each side are dropped.
        QTest::newRow("404 sem mensagem") << 404 << QByteArray() << 0
                                          << "O servidor do Tarvela ainda não tem a redefinição da senha. " + suporte;
        QTest::newRow("404 com mensagem") << 404 << QByteArray(R"({"mensagem":"  Peça outro código.  "})") << 0
                                          << "Peça outro código.";
        QTest::newRow("422 codigo errado") << 422 << QByteArray(R"({"erro":"codigo_errado","tentativas_restantes":3})")
                                           << 1 << "Não foi possível confirmar o código (erro 422).";
        // A 200 without an autorizacao field counts as a failure, and its status appears in the
        // generic text.
        QTest::newRow("200 sem autorizacao") << 200 << QByteArray(R"({"ok":true})") << 1
                                             << "Não foi possível confirmar o código (erro 200).";
        // Markup from the server must appear literally. The test checks this through the status
        // label's plain-text format, asserted for every row.
        QTest::newRow("500 com mensagem") << 500 << QByteArray(R"({"mensagem":"Manutenção <b>até</b> 14h."})") << 1
                                          << "Manutenção <b>até</b> 14h.";
        // Known erro values map to fixed texts, while a mensagem field in the same reply takes
        // precedence, as the last row shows.
        QTest::newRow("sessao nao ativa") << 403 << QByteArray(R"({"erro":"sessao_nao_ativa"})") << 1
                                          << "Este computador não está com Tarvela aberto. Feche esta janela e tente de novo.";
        QTest::newRow("token ausente") << 401 << QByteArray(R"({"erro":"token_ausente"})") << 1
                                       << "Este computador não está ativado no servidor. " + suporte;
        QTest::newRow("mensagem vence o codigo") << 403
                                                 << QByteArray(R"({"erro":"sessao_nao_ativa","mensagem":"Abra o caixa."})")
                                                 << 1 << "Abra o caixa.";
    }
    void respostasDaConfirmacao()
    {
        QFETCH(int, statusHttp);
        QFETCH(QByteArray, corpo);
        QFETCH(int, paginaEsperada);
        QFETCH(QString, texto);
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        QString visto, codigoDepois, formato;
        int paginaDepois = -1;
        bool focoNoCodigo = false;
        Testes::aoAbrirModal([&](QWidget *d) {
            clicar(d, QStringLiteral("Enviar o código"));
            // Queued after the request, so the request gets the fake's normal reply and only the
            // confirm call gets this one.
            ambiente.servico.enfileirar(ServicoFalso::caminhoSenhaConfirmar(), Testes::RespostaFalsa::json(statusHttp, corpo));
            // Any six digits will do, because the reply is forced; they only need to pass the
            // local completeness check.
            campo(d, "codigo")->setText(QStringLiteral("111111"));
            clicar(d, QStringLiteral("Confirmar o código"));
            paginaDepois = pagina(d);
            visto = mensagem(d);
            codigoDepois = campo(d, "codigo")->text();
            focoNoCodigo = d->focusWidget() == campo(d, "codigo");
            formato = status(d)->textFormat() == Qt::PlainText ? QStringLiteral("texto") : QStringLiteral("rico");
            clicar(d, QStringLiteral("Cancelar"));
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QCOMPARE(paginaDepois, paginaEsperada);
        QCOMPARE(visto, texto);
        QCOMPARE(formato, QStringLiteral("texto"));
        // When the dialog stays on the code page, the field is cleared and focused again for the
        // next try.
        if (paginaEsperada == 1) {
            QCOMPARE(codigoDepois, QString());
            QVERIFY(focoNoCodigo);
        }
    }

    // The fake's own limits: five wrong codes use the code up; an expired code goes back as well.
    void limitesDoServico()
    {
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        QStringList mensagens;
        int paginaNoFim = -1, paginaVencido = -1;
        Testes::aoAbrirModal([&](QWidget *d) {
            clicar(d, QStringLiteral("Enviar o código"));
            const QString certo = ambiente.servico.ultimoEmail().codigo;
            // Picks a code that is sure to differ from the mailed one.
            const QString errado = certo == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
            // Five wrong tries: the fake reports 4 remaining after the first and 1 after the
            // fourth. The fifth try uses up the code and sends the dialog back to page 0.
            for (int i = 0; i < 5; ++i) {
                campo(d, "codigo")->setText(errado);
                clicar(d, QStringLiteral("Confirmar o código"));
                mensagens << mensagem(d);
            }
            paginaNoFim = pagina(d);
            clicar(d, QStringLiteral("Enviar o código"));
            // Expires everything pending after the new request, so even the correct code is
            // refused as expired. That message is stored at index 5.
            ambiente.servico.vencerPendentes();
            campo(d, "codigo")->setText(ambiente.servico.ultimoEmail().codigo);
            clicar(d, QStringLiteral("Confirmar o código"));
            paginaVencido = pagina(d);
            mensagens << mensagem(d);
            clicar(d, QStringLiteral("Cancelar"));
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QCOMPARE(mensagens.value(0), QStringLiteral("Código errado. Restam 4 tentativa(s)."));
        QCOMPARE(mensagens.value(3), QStringLiteral("Código errado. Restam 1 tentativa(s)."));
        QCOMPARE(mensagens.value(4), QStringLiteral("O código foi digitado errado 5 vezes. Peça um código novo."));
        QCOMPARE(paginaNoFim, 0);
        QCOMPARE(paginaVencido, 0);
        QCOMPARE(mensagens.value(5), QStringLiteral("O código venceu. Peça um código novo."));
    }

    void respostasDoPedido_data()
    {
        QTest::addColumn<int>("statusHttp");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("404") << 404 << QByteArray() << "O servidor do Tarvela ainda não tem a redefinição da senha. " + suporte;
        QTest::newRow("500") << 500 << QByteArray(R"({"erro":"falhou"})")
                             << "Não foi possível enviar o código (erro 500). Tente de novo.";
        QTest::newRow("503 com mensagem") << 503 << QByteArray(R"({"mensagem":"Tente em 5 minutos."})")
                                          << "Tente em 5 minutos.";
    }
    void respostasDoPedido()
    {
        QFETCH(int, statusHttp);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, texto);
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        // Queued before the dialog opens. Each of these failures keeps page 0, and a mensagem in
        // the reply replaces the generic text.
        ambiente.servico.enfileirar(ServicoFalso::caminhoSenhaSolicitar(), Testes::RespostaFalsa::json(statusHttp, corpo));
        QString visto;
        int paginaDepois = -1;
        Testes::aoAbrirModal([&](QWidget *d) {
            clicar(d, QStringLiteral("Enviar o código"));
            paginaDepois = pagina(d);
            visto = mensagem(d);
            clicar(d, QStringLiteral("Cancelar"));
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QCOMPARE(paginaDepois, 0);
        QCOMPARE(visto, texto);
    }

    // The service mails only a confirmed address and says so in its own words.
    void emailNaoConfirmado()
    {
        Testes::ComServico ambiente;
        QVERIFY(ambiente.pronto());
        // Uses cadastrar instead of registrarComLogin. The expected text shows the fake treats
        // this registration's e-mail as unconfirmed and refuses to send the code.
        QVERIFY(Testes::cadastrar());
        AuthSistema::configurarModuloAcesso();
        QString visto;
        Testes::aoAbrirModal([&](QWidget *d) {
            clicar(d, QStringLiteral("Enviar o código"));
            visto = mensagem(d);
            clicar(d, QStringLiteral("Cancelar"));
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QCOMPARE(visto, QStringLiteral("O e-mail do cadastro ainda não foi confirmado. Confirme-o no Meu cadastro e tente "
                                       "de novo."));
    }

    void enderecoMascaradoEscapado()
    {
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        // The masked address is placed into rich text, so its angle brackets must arrive escaped
        // as &lt; and &gt; instead of rendering as italics.
        ambiente.servico.enfileirar(ServicoFalso::caminhoSenhaSolicitar(),
                                    Testes::RespostaFalsa::json(200, R"({"email_mascarado":"<i>a</i>***@x.com"})"));
        QString texto;
        Testes::aoAbrirModal([&](QWidget *d) {
            clicar(d, QStringLiteral("Enviar o código"));
            texto = d->findChild<QLabel *>(QStringLiteral("textoCodigo"))->text();
            clicar(d, QStringLiteral("Cancelar"));
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QVERIFY2(texto.startsWith(QStringLiteral("Enviamos um código para <b>&lt;i&gt;a&lt;/i&gt;***@x.com</b>.")),
                 qPrintable(texto));
    }

    // No answer within the wait (shortened here): each step says so; a late answer changes nothing.
    void semRespostaNoPrazo_data()
    {
        QTest::addColumn<int>("passo");
        QTest::newRow("pedido") << 0;
        QTest::newRow("confirmacao") << 1;
        QTest::newRow("conclusao") << 2;
    }
    void semRespostaNoPrazo()
    {
        QFETCH(int, passo);
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        // Shortens the wait to 400 ms; cleanup() restores the default afterwards.
        SenhaDesktopDialog::usarEsperaMs(400);
        const QByteArray caminho = passo == 0 ? ServicoFalso::caminhoSenhaSolicitar()
                                   : passo == 1 ? ServicoFalso::caminhoSenhaConfirmar()
                                                : ServicoFalso::caminhoSenhaConcluir();
        QString visto, vistoDepois;
        qint64 ms = -1;
        int paginaDepois = -1, paginaMaisTarde = -1;
        Testes::aoAbrirModal([&](QWidget *d) {
            // Later steps first walk through the earlier ones using the fake's normal replies.
            if (passo >= 1) {
                clicar(d, QStringLiteral("Enviar o código"));
                campo(d, "codigo")->setText(ambiente.servico.ultimoEmail().codigo);
            }
            if (passo == 2) {
                clicar(d, QStringLiteral("Confirmar o código"));
                campo(d, "novaSenha")->setText(QStringLiteral("abcd"));
                campo(d, "confirmacao")->setText(QStringLiteral("abcd"));
            }
            // A reply that comes, but too late.
            Testes::RespostaFalsa tardia = Testes::RespostaFalsa::json(
                200, R"({"email_mascarado":"tarde@x.com","autorizacao":"tarde"})");
            tardia.atrasoMs = 2000;
            // The 2000 ms delay outlasts the 400 ms wait. The reply stays forced on this path
            // until liberar is called.
            ambiente.servico.forcar(caminho, tardia);
            QElapsedTimer relogio;
            relogio.start();
            clicar(d, passo == 0 ? QStringLiteral("Enviar o código")
                      : passo == 1 ? QStringLiteral("Confirmar o código")
                                   : QStringLiteral("Redefinir a senha"));
            // Time spent inside the blocking click. It should end near the 400 ms wait, well
            // before the 2000 ms reply arrives.
            ms = relogio.elapsed();
            visto = mensagem(d);
            paginaDepois = pagina(d);
            // 2300 ms is longer than the 2000 ms delay, so the late reply has arrived by now;
            // status and page must be unchanged.
            QTest::qWait(2300);
            vistoDepois = mensagem(d);
            paginaMaisTarde = pagina(d);
            ambiente.servico.liberar(caminho);
            clicar(d, QStringLiteral("Cancelar"));
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QCOMPARE(visto, QStringLiteral("Sem resposta do servidor. Confira a internet e tente de novo."));
        // Ended by the shortened wait, well before the late reply.
        QVERIFY2(ms >= 350 && ms < 1800, qPrintable(QString::number(ms)));
        // A timeout leaves the dialog on the page of the step that timed out.
        QCOMPARE(paginaDepois, passo == 2 ? 2 : passo == 1 ? 1 : 0);
        QCOMPARE(vistoDepois, visto);
        QCOMPARE(paginaMaisTarde, paginaDepois);
        // The original password still opens, so a finishing call that timed out wrote nothing.
        QVERIFY(AuthSistema::verificarCredenciais(Testes::loginDeTeste, Testes::senhaDeTeste));
    }

    void conferenciaDaNovaSenha_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("confirmacao");
        QTest::addColumn<QString>("texto");
        // A login of only spaces counts as blank after trimming. The last row, abcd against abcD,
        // shows the confirmation comparison is case-sensitive. All rows stay on page 2 without a
        // request.
        QTest::newRow("login em branco") << "   " << "abcd" << "abcd" << "Informe o login.";
        QTest::newRow("senha vazia") << "ana" << "" << "" << "Informe a nova senha.";
        QTest::newRow("confirmacao diferente") << "ana" << "abcd" << "abcD" << "A senha e a confirmação não coincidem.";
    }
    void conferenciaDaNovaSenha()
    {
        QFETCH(QString, login);
        QFETCH(QString, senha);
        QFETCH(QString, confirmacao);
        QFETCH(QString, texto);
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        QString visto;
        int pedidos = -1, paginaDepois = -1;
        Testes::aoAbrirModal([&](QWidget *d) {
            chegarNaNovaSenha(d, ambiente.servico);
            ambiente.servico.limparPedidos();
            campo(d, "login")->setText(login);
            campo(d, "novaSenha")->setText(senha);
            campo(d, "confirmacao")->setText(confirmacao);
            clicar(d, QStringLiteral("Redefinir a senha"));
            visto = mensagem(d);
            paginaDepois = pagina(d);
            QTest::qWait(50);
            pedidos = ambiente.servico.quantidade();
            clicar(d, QStringLiteral("Cancelar"));
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QCOMPARE(visto, texto);
        QCOMPARE(paginaDepois, 2);
        QCOMPARE(pedidos, 0);
    }

    // The service said yes but the password could not be written here: back to a new code, and
    // the spent authorisation is not sent again.
    void falhaAoGravarDepoisDo200()
    {
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        QString visto;
        int paginaDepois = -1;
        QStringList caminhosDepois;
        Testes::aoAbrirModal([&](QWidget *d) {
            chegarNaNovaSenha(d, ambiente.servico);
            campo(d, "novaSenha")->setText(QStringLiteral("nova1234"));
            campo(d, "confirmacao")->setText(QStringLiteral("nova1234"));
            // The settings table goes away while the finishing call is at the service, so the
            // request still carries the token and only the local write fails.
            QSqlQuery q;
            // Renames the settings table when the fake receives the finishing call, after the
            // request has left but before its reply is handled.
            const auto conexao = connect(&ambiente.servico, &ServicoFalso::pedidoRecebido, this,
                                         [&q](const Testes::PedidoRecebido &p) {
                                             if (p.caminho == ServicoFalso::caminhoSenhaConcluir())
                                                 q.exec(QStringLiteral("ALTER TABLE cfg_app RENAME TO cfg_app_fora"));
                                         });
            clicar(d, QStringLiteral("Redefinir a senha"));
            // Disconnects and restores the table before the next request, which reads the settings
            // again.
            disconnect(conexao);
            q.exec(QStringLiteral("ALTER TABLE cfg_app_fora RENAME TO cfg_app"));
            visto = mensagem(d);
            paginaDepois = pagina(d);
            ambiente.servico.limparPedidos();
            // A new request after the failure must send only the request call, with nothing sent
            // to the confirm or finish paths.
            clicar(d, QStringLiteral("Enviar o código"));
            for (const Testes::PedidoRecebido &p : ambiente.servico.pedidos())
                caminhosDepois << QString::fromLatin1(p.caminho);
            clicar(d, QStringLiteral("Cancelar"));
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QCOMPARE(paginaDepois, 0);
        QCOMPARE(visto, QStringLiteral("O servidor confirmou, mas não foi possível gravar a senha neste computador:\n"
                                       "Não foi possível gravar no banco de dados.\n\nPeça um código novo e tente de novo."));
        QCOMPARE(caminhosDepois, QStringList{QString::fromLatin1(ServicoFalso::caminhoSenhaSolicitar())});
        // The original password still opens, so the failed write left nothing half-done.
        QVERIFY(AuthSistema::verificarCredenciais(Testes::loginDeTeste, Testes::senhaDeTeste));
    }

    void respostasDaConclusao_data()
    {
        QTest::addColumn<bool>("vencer");
        QTest::addColumn<int>("statusHttp");
        QTest::addColumn<int>("paginaEsperada");
        QTest::addColumn<QString>("texto");
        // With vencer set, the fake expires the pending authorisation, so finishing gets 401 and
        // the dialog asks for a new code. Otherwise a queued 500 keeps page 2.
        QTest::newRow("401 autorizacao vencida") << true << 0 << 0 << "A confirmação venceu. Peça um código novo.";
        QTest::newRow("500 fica para tentar de novo") << false << 500 << 2
                                                      << "Não foi possível concluir (erro 500). Tente de novo.";
    }
    void respostasDaConclusao()
    {
        QFETCH(bool, vencer);
        QFETCH(int, statusHttp);
        QFETCH(int, paginaEsperada);
        QFETCH(QString, texto);
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        QString visto;
        int paginaDepois = -1;
        bool redefiniuNaSegunda = false;
        Testes::aoAbrirModal([&](QWidget *d) {
            chegarNaNovaSenha(d, ambiente.servico);
            campo(d, "novaSenha")->setText(QStringLiteral("nova1234"));
            campo(d, "confirmacao")->setText(QStringLiteral("nova1234"));
            if (vencer)
                ambiente.servico.vencerPendentes();
            else
                ambiente.servico.enfileirar(ServicoFalso::caminhoSenhaConcluir(), ServicoFalso::erro(statusHttp, "falhou"));
            clicar(d, QStringLiteral("Redefinir a senha"));
            visto = mensagem(d);
            paginaDepois = pagina(d);
            if (paginaDepois == 2) {
                // The authorisation was kept: trying again goes through.
                Testes::aoAbrirModal([](QWidget *caixa) {
                    static_cast<QMessageBox *>(caixa)->button(QMessageBox::Ok)->click();
                });
                clicar(d, QStringLiteral("Redefinir a senha"));
                // The dialog hides when the reset succeeds, so being invisible marks success.
                redefiniuNaSegunda = !d->isVisible();
            }
            // Cancel only if still open; clicking a button on a closed dialog would leave nothing
            // to test.
            if (d->isVisible())
                clicar(d, QStringLiteral("Cancelar"));
        });
        const bool redefiniu = SenhaDesktopDialog::redefinir(nullptr);
        QCOMPARE(paginaDepois, paginaEsperada);
        QCOMPARE(visto, texto);
        // Only the retry row stores a password, so only it makes redefinir return true.
        QCOMPARE(redefiniu, paginaEsperada == 2);
        QCOMPARE(redefiniuNaSegunda, paginaEsperada == 2);
    }

    // While a request runs the pages are disabled and Cancel, Escape and closing are ignored.
    void ocupadoNaoCancela()
    {
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        Testes::RespostaFalsa lenta = Testes::RespostaFalsa::json(200, R"({"email_mascarado":"m***@exemplo.com.br"})");
        // The 600 ms delay keeps the request running when the 200 ms timer fires.
        lenta.atrasoMs = 600;
        ambiente.servico.enfileirar(ServicoFalso::caminhoSenhaSolicitar(), lenta);
        bool desabilitado = false, cursorDeEspera = false, abertoAposCancelar = false;
        int paginaDepois = -1;
        bool cursorRestaurado = false;
        Testes::aoAbrirModal([&](QWidget *d) {
            // Runs while the click at the end of this handler is still waiting. It tries Cancel,
            // Escape and close, all of which must be ignored while busy.
            QTimer::singleShot(200, d, [&, d] {
                desabilitado = !d->findChild<QWidget *>(QStringLiteral("paginas"))->isEnabled();
                // While busy, the application-wide override cursor must be the wait cursor.
                cursorDeEspera = QApplication::overrideCursor()
                    && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                clicar(d, QStringLiteral("Cancelar"));
                QTest::keyClick(d, Qt::Key_Escape);
                d->close();
                abertoAposCancelar = d->isVisible();
            });
            clicar(d, QStringLiteral("Enviar o código"));
            // The slow reply still completes normally and reaches page 1.
            paginaDepois = pagina(d);
            // The override cursor must be removed once the request ends.
            cursorRestaurado = QApplication::overrideCursor() == nullptr;
            clicar(d, QStringLiteral("Cancelar"));
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QVERIFY(desabilitado);
        QVERIFY(cursorDeEspera);
        QVERIFY(abertoAposCancelar);
        QCOMPARE(paginaDepois, 1);
        QVERIFY(cursorRestaurado);
    }

    // Cancelling after the code was confirmed throws the authorisation away; the next dialog
    // starts on the first page.
    void cancelarDescartaAAutorizacao()
    {
        Testes::ComServico ambiente;
        QVERIFY(Testes::registrarComLogin(ambiente));
        Testes::aoAbrirModal([&](QWidget *d) {
            chegarNaNovaSenha(d, ambiente.servico);
            // Escape closes the dialog when it is idle, like Cancel.
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        int paginaInicial = -1;
        QString visto;
        Testes::aoAbrirModal([&](QWidget *d) {
            // The second dialog must start on page 0 with an empty status, carrying nothing over
            // from the first.
            paginaInicial = pagina(d);
            visto = mensagem(d);
            clicar(d, QStringLiteral("Cancelar"));
        });
        QVERIFY(!SenhaDesktopDialog::redefinir(nullptr));
        QCOMPARE(paginaInicial, 0);
        QCOMPARE(visto, QString());
        // The original password still opens, so cancelling changed nothing stored.
        QVERIFY(AuthSistema::verificarCredenciais(Testes::loginDeTeste, Testes::senhaDeTeste));
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs the slots. Because the class is
// declared in this .cpp file, its moc output is included at the end.
QTEST_MAIN(TestSenhaDesktopDialog)
#include "test_senha_desktop_dialog.moc"
