/*
 * One modal dialog in three modes: Criar sets up a first login, Entrar asks for it, and Alterar
 * changes it after checking the current password. The mode decides which fields exist and the
 * title, introduction and button texts; fields a mode lacks stay null and the layout skips them.
 * aceitar checks the fields every mode has, then hands over to aceitarEntrada or aceitarCadastro,
 * which call AuthSistema. The attempt limit is one object shared by every dialog in the process.
 */
#include "login/login_dialog.h"

#include "disposicao.h"
#include "kit_tela.h"
#include "limite_tentativas.h"
#include "login/auth_sistema.h"
#include "senha_desktop_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace KitTela;
using namespace KitTela::Disposicao;

namespace {

QString tituloDoModo(LoginDialog::Modo modo)
{
    switch (modo) {
    case LoginDialog::Criar:
        return QStringLiteral("Ligar o login do Tarvela");
    case LoginDialog::Entrar:
        return QStringLiteral("Entrar no Tarvela");
    case LoginDialog::Alterar:
        // Alterar breaks out to the return after the switch, which also covers any other value.
        break;
    }
    return QStringLiteral("Trocar o login e a senha");
}

QString textoDeIntroducao(LoginDialog::Modo modo)
{
    switch (modo) {
    case LoginDialog::Criar:
        return QStringLiteral("Crie o login e a senha que o Tarvela vai pedir ao abrir e ao desbloquear a tela. "
                              "Guarde-os bem: para redefinir a senha, o Tarvela manda um código ao e-mail do seu Meu "
                              "cadastro.");
    case LoginDialog::Entrar:
        return QStringLiteral("🔒 Digite o seu login e a sua senha do Tarvela.");
    case LoginDialog::Alterar:
        break;
    }
    return QString();
}

} // namespace

LoginDialog::LoginDialog(Modo modo, QWidget *parent) : QDialog(parent), modo_(modo)
{
    montar();
}

bool LoginDialog::criar(QWidget *pai)
{
    LoginDialog dialogo(Criar, pai);
    return dialogo.exec() == QDialog::Accepted;
}

bool LoginDialog::alterar(QWidget *pai)
{
    LoginDialog dialogo(Alterar, pai);
    return dialogo.exec() == QDialog::Accepted;
}

bool LoginDialog::entrarNaAbertura()
{
    // With no login configured the program opens without asking.
    if (!AuthSistema::loginLigado())
        return true;
    LoginDialog dialogo(Entrar, nullptr);
    return dialogo.exec() == QDialog::Accepted;
}

BrivelAcesso::LimiteTentativas &LoginDialog::tentativas()
{
    // A function-level static, so failed attempts are counted across dialogs and are not reset by
    // closing and reopening one.
    static BrivelAcesso::LimiteTentativas limite;
    return limite;
}

void LoginDialog::montar()
{
    setObjectName(QStringLiteral("loginDialog"));
    setWindowTitle(tituloDoModo(modo_));
    setModal(true);
    setMinimumWidth(360);

    const QString introducao = textoDeIntroducao(modo_);
    QLabel *rotuloDaIntroducao =
        introducao.isEmpty() ? nullptr : rotulo(introducao, this, QStringLiteral("introducao"), Qt::AutoText);
    criarCampos();
    QPushButton *esqueci = nullptr;
    if (modo_ == Entrar) {
        esqueci = botao(QStringLiteral("Esqueci minha senha"), QStringLiteral("esqueci"), this, ForaDoEnter,
                        QStringLiteral("Redefine a senha por um código enviado ao e-mail do cadastro"));
        connect(esqueci, &QPushButton::clicked, this, &LoginDialog::esqueci);
    }
    QDialogButtonBox *botoes = criarBotoes();

    // The fields a mode does not have are null, and so left out.
    Coluna{rotuloDaIntroducao,
           Formulario{{QStringLiteral("Senha atual:"), senhaAtual_},
                      {modo_ == Alterar ? QStringLiteral("Novo login:") : QStringLiteral("Login:"), login_},
                      {modo_ == Alterar ? QStringLiteral("Nova senha:") : QStringLiteral("Senha:"), senha_},
                      {QStringLiteral("Confirmar a senha:"), confirmacao_}}
               .rotulosAlinhados(Qt::AlignRight | Qt::AlignVCenter),
           Item(esqueci, 0, Qt::AlignLeft),
           botoes}
        .aplicarEm(this);

    // Focus goes to the current password in Alterar, and to the password in Entrar when the login
    // is already filled in.
    if (modo_ == Alterar)
        senhaAtual_->setFocus();
    else if (modo_ == Entrar && !login_->text().isEmpty())
        senha_->setFocus();
}

void LoginDialog::criarCampos()
{
    if (modo_ == Alterar)
        senhaAtual_ = campoDeSenha(QStringLiteral("senhaAtual"), this);
    login_ = campo(QStringLiteral("login"), this);
    // Criar starts blank; the other modes prefill the stored login.
    login_->setText(modo_ == Criar ? QString() : AuthSistema::loginAtual());
    senha_ = campoDeSenha(QStringLiteral("senha"), this);
    if (modo_ != Entrar)
        confirmacao_ = campoDeSenha(QStringLiteral("confirmacao"), this);
}

QDialogButtonBox *LoginDialog::criarBotoes()
{
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Ok)
        ->setText(modo_ == Entrar ? QStringLiteral("Entrar") : QStringLiteral("Salvar"));
    if (modo_ == Entrar)
        botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Fechar o Tarvela"));
    connect(botoes, &QDialogButtonBox::accepted, this, &LoginDialog::aceitar);
    connect(botoes, &QDialogButtonBox::rejected, this, &LoginDialog::reject);
    return botoes;
}

void LoginDialog::aceitar()
{
    const QString login = login_->text().trimmed();
    const QString senha = senha_->text();
    // Empty fields are caught here, before any key derivation.
    if (login.isEmpty()) {
        avisar(login_, QStringLiteral("Informe o login."));
        return;
    }
    if (senha.isEmpty()) {
        avisar(senha_, QStringLiteral("Informe a senha."));
        return;
    }
    if (modo_ == Entrar)
        aceitarEntrada(login, senha);
    else
        aceitarCadastro(login, senha);
}

void LoginDialog::aceitarEntrada(const QString &login, const QString &senha)
{
    BrivelAcesso::LimiteTentativas &limite = tentativas();
    // While a wait is running the password is not checked at all.
    const int espera = limite.segundosRestantes();
    if (espera > 0) {
        avisar(nullptr, QStringLiteral("Muitas tentativas. Aguarde %1 segundos.").arg(espera));
        return;
    }
    QString erro;
    if (AuthSistema::verificarCredenciais(login, senha, &erro)) {
        limite.acertou();
        accept();
        return;
    }
    // When falhou returns true, the message also states the wait.
    if (limite.falhou())
        erro += QStringLiteral("\n\nMuitas tentativas: aguarde %1 segundos.").arg(BrivelAcesso::LimiteTentativas::segundosDeEspera);
    senha_->clear();
    avisar(senha_, erro, QStringLiteral("Não foi possível entrar"));
}

void LoginDialog::aceitarCadastro(const QString &login, const QString &senha)
{
    // The confirmation is compared first, before the slower check of the current password.
    if (confirmacao_->text() != senha) {
        confirmacao_->clear();
        avisar(confirmacao_, QStringLiteral("A senha e a confirmação não são iguais."));
        return;
    }
    // The current password is checked against the stored login, not the typed one, since in
    // Alterar the login field holds the new login.
    if (modo_ == Alterar && !AuthSistema::verificarCredenciais(AuthSistema::loginAtual(), senhaAtual_->text())) {
        senhaAtual_->clear();
        avisar(senhaAtual_, QStringLiteral("A senha atual está errada."));
        return;
    }
    QString erro;
    if (AuthSistema::definirCredenciais(login, senha, &erro)) {
        accept();
        return;
    }
    // The error text comes from definirCredenciais.
    avisar(nullptr, erro);
}

void LoginDialog::esqueci()
{
    // A successful reset accepts the dialog, so in Entrar it lets the program open.
    if (BrivelAcesso::SenhaDesktopDialog::redefinir(this))
        accept();
}

void LoginDialog::avisar(QLineEdit *campo, const QString &texto, const QString &titulo)
{
    QMessageBox::warning(this, titulo.isEmpty() ? windowTitle() : titulo, texto);
    // A null field, as for the wait or a save error, only shows the message.
    if (campo)
        campo->setFocus();
}
