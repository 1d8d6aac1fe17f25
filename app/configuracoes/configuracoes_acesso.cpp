/*
 * A settings group for the program's own login. It holds a box that turns the password login on or
 * off, a screen-lock line with its minutes, and a button that changes the login and password.
 * carregar reads the state from AuthSistema. conferir runs before saving and may open dialogs to
 * create the credentials or to confirm the current password. gravar then applies the outcome, and
 * a turn-off that conferir approved is held in desligarAoGravar_ until then. travar sets which
 * controls are usable from the edit lock, the registration and whether login is on.
 */
#include "configuracoes/configuracoes_acesso.h"

#include "cadastro/ativacao.h"
#include "disposicao.h"
#include "kit_tela.h"
#include "login/auth_sistema.h"
#include "login/login_dialog.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

using namespace KitTela;
using namespace KitTela::Disposicao;

namespace {

const QString titulo = QStringLiteral("Acesso ao Tarvela");

} // namespace

GrupoAcesso::GrupoAcesso(QWidget *parent) : QGroupBox(titulo, parent)
{
    setObjectName(QStringLiteral("grupoAcesso"));
    // Shown only while the copy is not registered, as travar decides.
    aviso_ = rotulo(QStringLiteral("Para ligar o login com senha, faça antes o <b>Meu cadastro</b> (gratuito): é por "
                                   "ele que chega o código do \"Esqueci minha senha\"."),
                    this, QStringLiteral("avisoCadastro"));
    login_ = new QCheckBox(QStringLiteral("Pedir login e senha ao abrir o Tarvela"), this);
    login_->setObjectName(QStringLiteral("pedirLogin"));
    login_->setToolTip(QStringLiteral("Ao marcar e Salvar, o Tarvela pede para criar o login e a senha.\nPara "
                                      "desmarcar, pede a senha atual."));
    criarLinhaBloqueio();
    // Without a parent: the screen places it, under its form buttons.
    trocar_ = botao(QStringLiteral("Trocar o login e a senha..."), QStringLiteral("trocarLogin"), nullptr,
                    LarguraPeloTexto,
                    QStringLiteral("Pede a senha atual (com o login ligado; clique antes em Alterar)"));

    Coluna{aviso_, login_, linhaBloqueio_}.aplicarEm(this);

    connect(login_, &QCheckBox::toggled, this, &GrupoAcesso::mostrarBloqueio);
    connect(bloqueio_, &QCheckBox::toggled, this, &GrupoAcesso::mostrarBloqueio);
    connect(trocar_, &QPushButton::clicked, this, &GrupoAcesso::trocarSenha);
}

void GrupoAcesso::criarLinhaBloqueio()
{
    linhaBloqueio_ = new QWidget(this);
    linhaBloqueio_->setObjectName(QStringLiteral("linhaBloqueio"));
    bloqueio_ = new QCheckBox(QStringLiteral("Bloquear a tela depois de"), linhaBloqueio_);
    bloqueio_->setObjectName(QStringLiteral("bloquear"));
    minutos_ = new QSpinBox(linhaBloqueio_);
    minutos_->setObjectName(QStringLiteral("minutosBloqueio"));
    // A stored value outside 1 to 120 is clamped by the spin box when carregar sets it.
    minutos_->setRange(1, 120);
    minutos_->setSuffix(QStringLiteral(" min"));
    auto *resto = rotulo(QStringLiteral("sem uso (pede a senha para continuar; nada do que estava na tela se perde)"),
                         linhaBloqueio_, QString(), Qt::AutoText);
    // The left margin of 20 indents the lock line under the login box that it depends on.
    Linha{bloqueio_, minutos_, Item(resto, 1)}.margens(20, 0, 0, 0).aplicarEm(linhaBloqueio_);
}

void GrupoAcesso::carregar()
{
    login_->setChecked(AuthSistema::loginLigado());
    bloqueio_->setChecked(AuthSistema::bloqueioLigado());
    minutos_->setValue(AuthSistema::bloqueioMinutos());
    // Cleared so that a turn-off approved by an earlier conferir does not survive a reload.
    desligarAoGravar_ = false;
}

bool GrupoAcesso::conferir()
{
    // Reset on every check, so only a password confirmed in this same pass can turn the login off.
    desligarAoGravar_ = false;
    const bool ligado = AuthSistema::loginLigado();
    // Turning the login on goes through LoginDialog::criar right away. When that returns false,
    // the box is unticked and conferir returns false, which stops the save.
    if (!ligado && login_->isChecked()) {
        if (!LoginDialog::criar(window())) {
            QMessageBox::information(window(), titulo,
                                     QStringLiteral("O login não foi ligado (o login e a senha não foram criados)."));
            login_->setChecked(false);
            return false;
        }
        return true;
    }
    if (ligado && !login_->isChecked()) {
        bool confirmou = false;
        const QString senha =
            QInputDialog::getText(window(), QStringLiteral("Desligar o login"),
                                  QStringLiteral("Para desligar o login, digite a senha atual do Tarvela:"),
                                  QLineEdit::Password, QString(), &confirmou);
        // Cancelling the prompt returns false while the box stays unticked.
        if (!confirmou)
            return false;
        // The password is checked against the login currently in use, not against anything typed
        // on this screen.
        if (!AuthSistema::verificarCredenciais(AuthSistema::loginAtual(), senha)) {
            QMessageBox::warning(window(), QStringLiteral("Desligar o login"),
                                 QStringLiteral("A senha está errada. O login continua ligado."));
            return false;
        }
        // The turn-off is only recorded here. AuthSistema::desligar runs in gravar.
        desligarAoGravar_ = true;
    }
    return true;
}

void GrupoAcesso::gravar()
{
    if (desligarAoGravar_)
        AuthSistema::desligar();
    desligarAoGravar_ = false;
    // The lock settings are saved every time, even when the login is off or has just been turned
    // off.
    AuthSistema::salvarBloqueio(bloqueio_->isChecked(), minutos_->value());
}

void GrupoAcesso::travar(bool travado)
{
    travado_ = travado;
    const bool registrado = Ativacao::ativado();
    const bool ligado = AuthSistema::loginLigado();
    aviso_->setVisible(!registrado);
    bloqueio_->setEnabled(!travado);
    // The login box stays usable when login is already on even without registration, so the login
    // can still be turned off. trocar_ needs the login on.
    login_->setEnabled(!travado && (registrado || ligado));
    trocar_->setEnabled(!travado && ligado);
    mostrarBloqueio();
}

void GrupoAcesso::mostrarBloqueio()
{
    // The lock line follows the box as it is ticked, before any save. minutos_ needs its box both
    // enabled and ticked.
    linhaBloqueio_->setVisible(login_->isChecked());
    minutos_->setEnabled(bloqueio_->isEnabled() && bloqueio_->isChecked());
}

void GrupoAcesso::trocarSenha()
{
    // When the dialog returns false, nothing is shown.
    if (LoginDialog::alterar(window()))
        QMessageBox::information(window(), titulo, QStringLiteral("O login e a senha foram trocados."));
}
