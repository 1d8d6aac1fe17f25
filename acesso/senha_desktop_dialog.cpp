#include "senha_desktop_dialog.h"

#include "acesso.h"
#include "senha_regras.h"

#include <QApplication>
#include <QEventLoop>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace BrivelAcesso {

namespace {

constexpr int esperaPadraoMs = 25000;

int &esperaDefinida()
{
    static int ms = 0;
    return ms;
}

QLabel *rotuloRico(const QString &texto, QWidget *pai)
{
    auto *rotulo = new QLabel(texto, pai);
    rotulo->setTextFormat(Qt::RichText);
    rotulo->setWordWrap(true);
    return rotulo;
}

QPushButton *botao(const QString &texto, QWidget *pai)
{
    auto *b = new QPushButton(texto, pai);
    b->setMinimumWidth(120);
    return b;
}

QVBoxLayout *layoutDaPagina(QWidget *pagina)
{
    auto *layout = new QVBoxLayout(pagina);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return layout;
}

QLineEdit *campoDeSenha(const QString &nome, QWidget *pai)
{
    auto *campo = new QLineEdit(pai);
    campo->setObjectName(nome);
    campo->setEchoMode(QLineEdit::Password);
    return campo;
}

} // namespace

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
    if (p.podeRedefinir && !p.podeRedefinir(pai))
        return false;
    // On the heap: should the parent go away during exec(), it takes the dialog with it.
    QPointer<SenhaDesktopDialog> dialogo = new SenhaDesktopDialog(pai);
    dialogo->exec();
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

    auto *layout = new QVBoxLayout(this);
    // The three pages one under the other, only the current one shown: the dialog then takes the
    // size of that page (a stacked widget keeps the height of its tallest page's wrapped texts).
    paginas_ = new QWidget(this);
    paginas_->setObjectName(QStringLiteral("paginas"));
    auto *pilha = new QVBoxLayout(paginas_);
    pilha->setContentsMargins(0, 0, 0, 0);
    for (QWidget *p : {montarPedido(), montarCodigo(), montarNovaSenha()}) {
        pilha->addWidget(p);
        p->hide();
        lista_ << p;
    }
    layout->addWidget(paginas_);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    // The service's words are shown as they came, never as markup.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setStyleSheet(QStringLiteral("color: #C0392B;"));
    status_->hide();
    layout->addWidget(status_);

    auto *linha = new QHBoxLayout;
    auto *cancelar = botao(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    cancelar->setAutoDefault(false);
    connect(cancelar, &QPushButton::clicked, this, &SenhaDesktopDialog::reject);
    linha->addStretch();
    linha->addWidget(cancelar);
    layout->addLayout(linha);

    irPara(Pedido, QString());
}

QWidget *SenhaDesktopDialog::montarPedido()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("paginaPedido"));
    auto *layout = layoutDaPagina(pagina);
    layout->addWidget(rotuloRico(SenhaRegras::textoDoPedido(), pagina));
    layout->addWidget(rotuloRico(SenhaRegras::aviso(), pagina));
    principal_[Pedido] = botao(QStringLiteral("Enviar o código"), pagina);
    connect(principal_[Pedido], &QPushButton::clicked, this, &SenhaDesktopDialog::solicitar);
    layout->addWidget(principal_[Pedido], 0, Qt::AlignRight);
    layout->addStretch();
    return pagina;
}

QWidget *SenhaDesktopDialog::montarCodigo()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("paginaCodigo"));
    auto *layout = layoutDaPagina(pagina);
    textoCodigo_ = rotuloRico(QString(), pagina);
    textoCodigo_->setObjectName(QStringLiteral("textoCodigo"));
    layout->addWidget(textoCodigo_);

    auto *formulario = new QFormLayout;
    codigo_ = new QLineEdit(pagina);
    codigo_->setObjectName(QStringLiteral("codigo"));
    codigo_->setMaxLength(6);
    codigo_->setInputMask(QStringLiteral("999999;_"));
    codigo_->setPlaceholderText(QStringLiteral("6 números"));
    // Six digits: a field across the whole dialog would only look empty.
    codigo_->setFixedWidth(codigo_->fontMetrics().horizontalAdvance(QStringLiteral("6 números")) + 28);
    formulario->addRow(QStringLiteral("Código:"), codigo_);
    layout->addLayout(formulario);

    // Enter in the code field reaches the default button; a handler of its own would send twice.
    auto *botoes = new QHBoxLayout;
    auto *novo = botao(QStringLiteral("Enviar um código novo"), pagina);
    novo->setAutoDefault(false);
    connect(novo, &QPushButton::clicked, this, &SenhaDesktopDialog::solicitar);
    principal_[Codigo] = botao(QStringLiteral("Confirmar o código"), pagina);
    connect(principal_[Codigo], &QPushButton::clicked, this, &SenhaDesktopDialog::confirmar);
    botoes->addWidget(novo);
    botoes->addStretch();
    botoes->addWidget(principal_[Codigo]);
    layout->addLayout(botoes);
    layout->addStretch();
    return pagina;
}

QWidget *SenhaDesktopDialog::montarNovaSenha()
{
    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("paginaNovaSenha"));
    auto *layout = layoutDaPagina(pagina);
    layout->addWidget(rotuloRico(
        QStringLiteral("Código confirmado. Defina o login e a <b>nova senha de acesso ao programa</b>."), pagina));
    layout->addWidget(rotuloRico(SenhaRegras::aviso(), pagina));

    const Produto &p = produto();
    auto *formulario = new QFormLayout;
    login_ = new QLineEdit(p.loginAtual ? p.loginAtual() : QString(), pagina);
    login_->setObjectName(QStringLiteral("login"));
    formulario->addRow(QStringLiteral("Login:"), login_);
    senha_ = campoDeSenha(QStringLiteral("novaSenha"), pagina);
    formulario->addRow(QStringLiteral("Nova senha:"), senha_);
    confirmacao_ = campoDeSenha(QStringLiteral("confirmacao"), pagina);
    formulario->addRow(QStringLiteral("Confirmar a senha:"), confirmacao_);
    layout->addLayout(formulario);

    principal_[NovaSenha] = botao(QStringLiteral("Redefinir a senha"), pagina);
    connect(principal_[NovaSenha], &QPushButton::clicked, this, &SenhaDesktopDialog::concluir);
    layout->addWidget(principal_[NovaSenha], 0, Qt::AlignRight);
    layout->addStretch();
    return pagina;
}

void SenhaDesktopDialog::irPara(Pagina pagina, const QString &mensagem)
{
    atual_ = pagina;
    for (int i = 0; i < lista_.size(); ++i)
        lista_.at(i)->setVisible(i == pagina);
    principal_[pagina]->setDefault(true);
    mostrar(mensagem);
    if (pagina == Codigo) {
        codigo_->clear();
        codigo_->setFocus();
    } else if (pagina == NovaSenha) {
        senha_->setFocus();
    }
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
    paginas_->setEnabled(!sim);
    if (sim) {
        // An old message would sit under the answer to this request.
        mostrar(QString());
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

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
    auto estado = std::make_shared<Estado>();
    QEventLoop laco;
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
        laco.exec();
    }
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
        autorizacao_.clear();
        textoCodigo_->setText(SenhaRegras::textoDoCodigo(resposta.value(QStringLiteral("email_mascarado")).toString()));
        irPara(Codigo, QString());
        return;
    }
    irPara(Pedido, SenhaRegras::mensagemDoServidor(
                       status, resposta,
                       QStringLiteral("Não foi possível enviar o código (erro %1). Tente de novo.").arg(status)));
}

void SenhaDesktopDialog::confirmar()
{
    const QString codigo = codigo_->text().trimmed();
    if (!SenhaRegras::codigoCompleto(codigo)) {
        mostrar(QStringLiteral("Digite os 6 números do código."));
        return;
    }
    QJsonObject resposta;
    ocupado(true);
    const int status = chamar(SenhaRegras::caminhoConfirmar, QJsonObject{{QStringLiteral("codigo"), codigo}}, &resposta);
    ocupado(false);
    const QString autorizacao = resposta.value(QStringLiteral("autorizacao")).toString();
    if (status == 200 && !autorizacao.isEmpty()) {
        autorizacao_ = autorizacao;
        irPara(NovaSenha, QString());
        return;
    }
    const QString mensagem = SenhaRegras::mensagemDoServidor(
        status, resposta, QStringLiteral("Não foi possível confirmar o código (erro %1).").arg(status));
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
        if (p.definirCredenciais && p.definirCredenciais(login, senha, &erro)) {
            senha_->clear();
            confirmacao_->clear();
            redefiniu_ = true;
            QString texto = QStringLiteral("A senha de acesso ao %1 foi redefinida.").arg(p.nome);
            if (!p.notaPosRedefinicao.isEmpty())
                texto += QStringLiteral("\n\n") + p.notaPosRedefinicao;
            QMessageBox::information(this, QStringLiteral("Senha redefinida"), texto);
            accept();
            return;
        }
        irPara(Pedido, QStringLiteral("O servidor confirmou, mas não foi possível gravar a senha neste computador:\n")
                           + erro + QStringLiteral("\n\nPeça um código novo e tente de novo."));
        return;
    }
    if (status == 401) {
        autorizacao_.clear();
        irPara(Pedido,
               SenhaRegras::mensagemDoServidor(status, resposta, QStringLiteral("A confirmação venceu. Peça um código novo.")));
        return;
    }
    mostrar(SenhaRegras::mensagemDoServidor(
        status, resposta, QStringLiteral("Não foi possível concluir (erro %1). Tente de novo.").arg(status)));
}

void SenhaDesktopDialog::reject()
{
    if (ocupado_)
        return;
    autorizacao_.clear();
    QDialog::reject();
}

} // namespace BrivelAcesso
