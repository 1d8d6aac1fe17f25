/*
 * Runs the password reset by e-mailed code as one dialog with three pages. On Pedido the user asks
 * the service for a code; on Codigo the six digits go back in exchange for an authorisation. On
 * NovaSenha that authorisation is spent, and the new login and password are written through the
 * host's definirCredenciais. Each service call goes through chamar, which runs a local event loop
 * until the host's requisitar answers or esperaMs passes. autorizacao_ carries the state from
 * Codigo to NovaSenha and is cleared once spent, refused or abandoned.
 */
#include "senha_desktop_dialog.h"

#include "acesso.h"
#include "disposicao.h"
#include "kit_tela.h"
#include "senha_regras.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>
#include <utility>

using namespace KitTela;
using namespace KitTela::Disposicao;

namespace BrivelAcesso {

namespace {

// Used whenever usarEsperaMs has not set a positive value.
constexpr int esperaPadraoMs = 25000;

int &esperaDefinida()
{
    // 0 means unset; esperaMs treats any value of 0 or less as unset.
    static int ms = 0;
    return ms;
}

// A page's own column: no margins (the dialog has them), 10 px between its lines.
void dispor(QWidget *pagina, No coluna)
{
    coluna.margens(0).espacamento(10).aplicarEm(pagina);
}

} // namespace

// Checks in order that the host can send requests and write credentials, that it has an API token,
// and that it allows a reset now. Each failed check returns false, the first two after a message
// box. Returns true only when the dialog wrote new credentials.
bool SenhaDesktopDialog::redefinir(QWidget *pai)
{
    const Produto &p = produto();
    const QString titulo = QStringLiteral("Esqueci minha senha");
    if (!p.requisitar || !p.definirCredenciais) {
        QMessageBox::information(pai, titulo, SenhaRegras::semRecurso());
        return false;
    }
    if (!p.tokenApi || p.tokenApi().isEmpty()) {
        QMessageBox::information(pai, titulo, SenhaRegras::semAtivacao());
        return false;
    }
    // A refusal from podeRedefinir ends the reset here, with no message from this code.
    if (p.podeRedefinir && !p.podeRedefinir(pai))
        return false;
    // On the heap: should the parent go away during exec(), it takes the dialog with it.
    QPointer<SenhaDesktopDialog> dialogo = new SenhaDesktopDialog(pai);
    dialogo->exec();
    // The dialog is gone if its parent was destroyed during exec; that counts as no reset.
    if (!dialogo)
        return false;
    const bool redefiniu = dialogo->redefiniu();
    delete dialogo.data();
    return redefiniu;
}

SenhaDesktopDialog::SenhaDesktopDialog(QWidget *pai) : QDialog(pai)
{
    montar();
}

int SenhaDesktopDialog::esperaMs()
{
    // Example: usarEsperaMs(500) makes each call wait at most half a second, and usarEsperaMs(0)
    // brings back 25000.
    return esperaDefinida() > 0 ? esperaDefinida() : esperaPadraoMs;
}

void SenhaDesktopDialog::usarEsperaMs(int ms)
{
    esperaDefinida() = ms;
}

void SenhaDesktopDialog::montar()
{
    setObjectName(QStringLiteral("senhaDesktopDialog"));
    setWindowTitle(QStringLiteral("Esqueci minha senha"));
    setModal(true);
    setMinimumWidth(420);

    // The three pages one under the other, only the current one shown: the dialog then takes the
    // size of that page (a stacked widget keeps the height of its tallest page's wrapped texts).
    paginas_ = new QWidget(this);
    paginas_->setObjectName(QStringLiteral("paginas"));
    // lista_ is in the order of the Pagina values, so lista_.at(pagina) and principal_[pagina]
    // refer to the same page.
    lista_ = {montarPedido(), montarCodigo(), montarNovaSenha()};
    Coluna{lista_.at(Pedido), lista_.at(Codigo), lista_.at(NovaSenha)}.margens(0).aplicarEm(paginas_);
    for (QWidget *p : std::as_const(lista_))
        p->hide();
    // The service's words are shown as they came, never as markup.
    status_ = rotulo(QString(), this, QStringLiteral("status"), Qt::PlainText);
    status_->setStyleSheet(QStringLiteral("color: #C0392B;"));
    status_->hide();
    // Cancelar goes through reject, which refuses to close while a request is in flight.
    auto *cancelar = botao(QStringLiteral("Cancelar"), QStringLiteral("cancelar"), this, LarguraMinima | ForaDoEnter);
    connect(cancelar, &QPushButton::clicked, this, &SenhaDesktopDialog::reject);

    Coluna{paginas_, status_, Linha{esticar(), cancelar}}.aplicarEm(this);
    irPara(Pedido, QString());
}

QWidget *SenhaDesktopDialog::montarPedido()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("paginaPedido"));
    auto *texto = rotulo(SenhaRegras::textoDoPedido(), pagina);
    auto *aviso = rotulo(SenhaRegras::aviso(), pagina);
    principal_[Pedido] = botao(QStringLiteral("Enviar o código"), QString(), pagina, LarguraMinima);
    connect(principal_[Pedido], &QPushButton::clicked, this, &SenhaDesktopDialog::solicitar);
    dispor(pagina, Coluna{texto, aviso, Item(principal_[Pedido], 0, Qt::AlignRight), esticar()});
    return pagina;
}

QWidget *SenhaDesktopDialog::montarCodigo()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("paginaCodigo"));
    textoCodigo_ = rotulo(QString(), pagina, QStringLiteral("textoCodigo"));
    codigo_ = campo(QStringLiteral("codigo"), pagina, 0, QStringLiteral("6 números"), 6);
    // The mask accepts digits only, in six places, and shows _ in the empty ones. confirmar still
    // checks that all six were typed.
    codigo_->setInputMask(QStringLiteral("999999;_"));
    // Six digits: a field across the whole dialog would only look empty.
    codigo_->setFixedWidth(codigo_->fontMetrics().horizontalAdvance(QStringLiteral("6 números")) + 28);
    // Enter in the code field reaches the default button; a handler of its own would send twice.
    auto *novo = botao(QStringLiteral("Enviar um código novo"), QString(), pagina, LarguraMinima | ForaDoEnter);
    connect(novo, &QPushButton::clicked, this, &SenhaDesktopDialog::solicitar);
    principal_[Codigo] = botao(QStringLiteral("Confirmar o código"), QString(), pagina, LarguraMinima);
    connect(principal_[Codigo], &QPushButton::clicked, this, &SenhaDesktopDialog::confirmar);
    dispor(pagina, Coluna{textoCodigo_,
                          Formulario{{QStringLiteral("Código:"), codigo_}},
                          Linha{novo, esticar(), principal_[Codigo]},
                          esticar()});
    return pagina;
}

QWidget *SenhaDesktopDialog::montarNovaSenha()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("paginaNovaSenha"));
    auto *texto = rotulo(
        QStringLiteral("Código confirmado. Defina o login e a <b>nova senha de acesso ao programa</b>."), pagina);
    auto *aviso = rotulo(SenhaRegras::aviso(), pagina);
    const Produto &p = produto();
    login_ = campo(QStringLiteral("login"), pagina);
    login_->setText(p.loginAtual ? p.loginAtual() : QString());
    senha_ = campoDeSenha(QStringLiteral("novaSenha"), pagina);
    confirmacao_ = campoDeSenha(QStringLiteral("confirmacao"), pagina);
    principal_[NovaSenha] = botao(QStringLiteral("Redefinir a senha"), QString(), pagina, LarguraMinima);
    connect(principal_[NovaSenha], &QPushButton::clicked, this, &SenhaDesktopDialog::concluir);
    dispor(pagina, Coluna{texto,
                          aviso,
                          Formulario{{QStringLiteral("Login:"), login_},
                                     {QStringLiteral("Nova senha:"), senha_},
                                     {QStringLiteral("Confirmar a senha:"), confirmacao_}},
                          Item(principal_[NovaSenha], 0, Qt::AlignRight),
                          esticar()});
    return pagina;
}

void SenhaDesktopDialog::irPara(Pagina pagina, const QString &mensagem)
{
    atual_ = pagina;
    // The hidden pages take no space in the column, so the dialog shrinks to the page shown.
    for (int i = 0; i < lista_.size(); ++i)
        lista_.at(i)->setVisible(i == pagina);
    // Because the page's main button is the default, Enter in that page's fields presses it.
    principal_[pagina]->setDefault(true);
    mostrar(mensagem);
    if (pagina == Codigo) {
        // Every arrival at Codigo, a resent code included, starts with an empty field.
        codigo_->clear();
        codigo_->setFocus();
    } else if (pagina == NovaSenha) {
        senha_->setFocus();
    }
    // The layout is activated first so that adjustSize measures the page just shown, not the
    // previous one.
    layout()->activate();
    adjustSize();
    // adjustSize wraps the texts for the hint's width; the dialog is at least 420 wide, where
    // they need fewer lines.
    if (layout()->hasHeightForWidth())
        resize(width(), layout()->totalHeightForWidth(width()));
}

void SenhaDesktopDialog::mostrar(const QString &mensagem)
{
    status_->setText(mensagem);
    status_->setVisible(!mensagem.isEmpty());
}

void SenhaDesktopDialog::ocupado(bool sim)
{
    ocupado_ = sim;
    // Disabling the pages stops their buttons from sending a second request while chamar's loop
    // runs. Cancelar sits outside the pages, and reject checks ocupado_ instead.
    paginas_->setEnabled(!sim);
    if (sim) {
        // An old message would sit under the answer to this request.
        mostrar(QString());
        // The three callers pair each true with a false, so every cursor set here is restored.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

// Returns the HTTP status, or 0 when the host cannot send or no reply came within esperaMs. The
// reply's object is copied to *resposta only when a reply arrived.
int SenhaDesktopDialog::chamar(const QString &caminho, const QJsonObject &corpo, QJsonObject *resposta)
{
    struct Estado {
        bool chegou = false;
        int status = 0;
        QJsonObject objeto;
    };
    const Produto &p = produto();
    if (!p.requisitar)
        return 0;
    // The state is shared with the callback, which may outlive this call, so a late reply still
    // writes to valid memory.
    auto estado = std::make_shared<Estado>();
    QEventLoop laco;
    // The QPointer becomes null when laco is destroyed at the end of this call; that is how the
    // callback knows the loop is gone.
    QPointer<QEventLoop> guarda(&laco);
    p.requisitar(&rede_, caminho, corpo, [estado, guarda](int status, const QJsonObject &objeto) {
        // A reply after the time-out finds the loop gone and changes nothing.
        if (!guarda || estado->chegou)
            return;
        estado->chegou = true;
        estado->status = status;
        estado->objeto = objeto;
        guarda->quit();
    });
    // The host may answer at once (no token, say): then there is nothing to wait for.
    if (!estado->chegou) {
        QTimer limite;
        limite.setSingleShot(true);
        connect(&limite, &QTimer::timeout, &laco, &QEventLoop::quit);
        limite.start(esperaMs());
        // The local loop keeps processing events while it waits. It ends on the reply's quit or on
        // the timer's.
        laco.exec();
    }
    // Example: with no reply in 25000 ms, chegou stays false and the caller receives 0 as the
    // status.
    if (!estado->chegou)
        return 0;
    if (resposta)
        *resposta = estado->objeto;
    return estado->status;
}

void SenhaDesktopDialog::solicitar()
{
    QJsonObject resposta;
    ocupado(true);
    const int status = chamar(SenhaRegras::caminhoSolicitar, QJsonObject(), &resposta);
    ocupado(false);
    if (status == 200) {
        // A new code restarts the confirmation, so any earlier authorisation is dropped.
        autorizacao_.clear();
        // email_mascarado from the reply fills the Codigo page's text; if the key is missing,
        // textoDoCodigo receives an empty string.
        textoCodigo_->setText(SenhaRegras::textoDoCodigo(resposta.value(QStringLiteral("email_mascarado")).toString()));
        irPara(Codigo, QString());
        return;
    }
    // Any status other than 200, 0 included, keeps the user on the request page. The message comes
    // from SenhaRegras::mensagemDoServidor, given the status, the reply and the fallback text.
    irPara(Pedido, SenhaRegras::mensagemDoServidor(
                       status, resposta,
                       QStringLiteral("Não foi possível enviar o código (erro %1). Tente de novo.").arg(status)));
}

void SenhaDesktopDialog::confirmar()
{
    const QString codigo = codigo_->text().trimmed();
    // The code is checked here first, so an incomplete one never reaches the service.
    if (!SenhaRegras::codigoCompleto(codigo)) {
        mostrar(QStringLiteral("Digite os 6 números do código."));
        return;
    }
    QJsonObject resposta;
    ocupado(true);
    const int status = chamar(SenhaRegras::caminhoConfirmar, QJsonObject{{QStringLiteral("codigo"), codigo}}, &resposta);
    ocupado(false);
    const QString autorizacao = resposta.value(QStringLiteral("autorizacao")).toString();
    // A 200 without an authorisation is treated as a failure, like any other status.
    if (status == 200 && !autorizacao.isEmpty()) {
        autorizacao_ = autorizacao;
        irPara(NovaSenha, QString());
        return;
    }
    const QString mensagem = SenhaRegras::mensagemDoServidor(
        status, resposta, QStringLiteral("Não foi possível confirmar o código (erro %1).").arg(status));
    // From the status and the reply, SenhaRegras::confirmacaoVoltaAoPedido decides whether a new
    // code must be requested. Otherwise the user stays on Codigo with an empty field to try again.
    if (SenhaRegras::confirmacaoVoltaAoPedido(status, resposta)) {
        irPara(Pedido, mensagem);
        return;
    }
    mostrar(mensagem);
    codigo_->clear();
    codigo_->setFocus();
}

void SenhaDesktopDialog::concluir()
{
    const QString login = login_->text().trimmed();
    const QString senha = senha_->text();
    // All local checks run before any request, so the authorisation is sent only with a complete
    // entry whose two passwords match.
    if (login.isEmpty()) {
        mostrar(QStringLiteral("Informe o login."));
        return;
    }
    if (senha.isEmpty()) {
        mostrar(QStringLiteral("Informe a nova senha."));
        return;
    }
    if (confirmacao_->text() != senha) {
        mostrar(QStringLiteral("A senha e a confirmação não coincidem."));
        return;
    }
    // It is empty when it was never received or was cleared after a failed write or a 401.
    if (autorizacao_.isEmpty()) {
        irPara(Pedido, QStringLiteral("A confirmação venceu. Peça um código novo."));
        return;
    }

    QJsonObject resposta;
    ocupado(true);
    const int status =
        chamar(SenhaRegras::caminhoConcluir, QJsonObject{{QStringLiteral("autorizacao"), autorizacao_}}, &resposta);
    ocupado(false);
    const Produto &p = produto();
    if (status == 200) {
        QString erro;
        // The authorisation is spent either way: a failed write asks for a new code.
        autorizacao_.clear();
        // If the host cannot write, its reason in erro goes into the message. The authorisation is
        // already spent, so the user goes back to Pedido.
        if (p.definirCredenciais && p.definirCredenciais(login, senha, &erro)) {
            senha_->clear();
            confirmacao_->clear();
            redefiniu_ = true;
            QString texto = QStringLiteral("A senha de acesso ao %1 foi redefinida.").arg(p.nome);
            if (!p.notaPosRedefinicao.isEmpty())
                texto += QStringLiteral("\n\n") + p.notaPosRedefinicao;
            // The success message comes before accept, so redefinir returns only after the user
            // has closed it.
            QMessageBox::information(this, QStringLiteral("Senha redefinida"), texto);
            accept();
            return;
        }
        irPara(Pedido, QStringLiteral("O servidor confirmou, mas não foi possível gravar a senha neste computador:\n")
                           + erro + QStringLiteral("\n\nPeça um código novo e tente de novo."));
        return;
    }
    // A 401 is handled as an expired authorisation: it is dropped and the user goes back to ask
    // for a new code.
    if (status == 401) {
        autorizacao_.clear();
        irPara(Pedido,
               SenhaRegras::mensagemDoServidor(status, resposta, QStringLiteral("A confirmação venceu. Peça um código novo.")));
        return;
    }
    // Any other status, 0 included, keeps the page and the authorisation, so the user can try
    // concluir again.
    mostrar(SenhaRegras::mensagemDoServidor(
        status, resposta, QStringLiteral("Não foi possível concluir (erro %1). Tente de novo.").arg(status)));
}

void SenhaDesktopDialog::reject()
{
    // While a request is in flight, Cancelar and Escape do nothing, so the dialog cannot close
    // under chamar's loop.
    if (ocupado_)
        return;
    // Leaving drops the authorisation so that it does not outlive this dialog.
    autorizacao_.clear();
    QDialog::reject();
}

} // namespace BrivelAcesso
