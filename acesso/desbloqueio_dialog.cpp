/*
 * Builds and runs the modal dialog the inactivity lock shows. The constructor reads the host's
 * stored Produto for the name, the login in use and the tool tips, and the login field is
 * read-only, so only the password is typed. tentar checks the password through the host's
 * verificarCredenciais and counts failures in the dialog's own LimiteTentativas. esqueci hands
 * over to SenhaDesktopDialog::redefinir, and fechar ends the dialog with fecharPrograma after
 * asking first.
 */
#include "desbloqueio_dialog.h"

#include "acesso.h"
#include "bloqueio_regras.h"
#include "disposicao.h"
#include "kit_tela.h"
#include "senha_desktop_dialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

using namespace KitTela;
using namespace KitTela::Disposicao;

namespace BrivelAcesso::Interno {

// CustomizeWindowHint with only the title hint leaves the title bar without a close button;
// closeEvent ignores any other close.
DialogoSenha::DialogoSenha(QWidget *pai, int minutos)
    : QDialog(pai, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    const Produto &p = produto();
    setObjectName(QStringLiteral("dialogoSenha"));
    // Application-modal: while it runs, no other window of the program takes input, so the covered
    // windows stay out of reach.
    setWindowModality(Qt::ApplicationModal);
    setFixedWidth(380);
    setWindowTitle(p.nome + QStringLiteral(" bloqueado"));

    QLabel *titulo = criarTitulo(p.nome);
    auto *mensagem = rotulo(BloqueioRegras::mensagem(minutos), this, QStringLiteral("mensagemBloqueio"), Qt::PlainText);
    mensagem->setAlignment(Qt::AlignCenter);
    login_ = campo(QStringLiteral("login"), this);
    login_->setText(p.loginAtual ? p.loginAtual() : QString());
    login_->setReadOnly(true);
    senha_ = campoDeSenha(QStringLiteral("senha"), this);
    erro_ = rotulo(QString(), this, QStringLiteral("erro"), Qt::PlainText);
    erro_->setAlignment(Qt::AlignCenter);
    erro_->setStyleSheet(QStringLiteral("color: #C0392B;"));
    // Enter in the password field reaches the default button; a second handler would count
    // every wrong password twice.
    auto *desbloquear = botao(QStringLiteral("Desbloquear"), QString(), this, Padrao);
    auto *esqueci = botao(QStringLiteral("Esqueci minha senha"), QString(), this, ForaDoEnter,
                          BloqueioRegras::dicaEsqueci(p.dicaEsqueci));
    auto *fechar = botao(QStringLiteral("Fechar o ") + p.nome, QString(), this, ForaDoEnter,
                         BloqueioRegras::dicaFechar(p.dicaFechar, p.nome));

    Coluna{titulo,
           mensagem,
           Formulario{{QStringLiteral("Login:"), login_}, {QStringLiteral("Senha:"), senha_}},
           erro_,
           desbloquear,
           esqueci,
           fechar}
        .margens(28, 22, 28, 22)
        .espacamento(10)
        .aplicarEm(this);

    connect(desbloquear, &QPushButton::clicked, this, &DialogoSenha::tentar);
    connect(esqueci, &QPushButton::clicked, this, &DialogoSenha::esqueci);
    connect(fechar, &QPushButton::clicked, this, &DialogoSenha::fechar);
    senha_->setFocus();
}

QLabel *DialogoSenha::criarTitulo(const QString &nome)
{
    auto *titulo = rotulo(QStringLiteral("🔒 ") + nome + QStringLiteral(" bloqueado"), this,
                          QStringLiteral("tituloBloqueio"), Qt::PlainText, false);
    titulo->setAlignment(Qt::AlignCenter);
    QFont fonte = titulo->font();
    fonte.setWeight(QFont::Bold);
    fonte.setPointSizeF(font().pointSizeF() + 4);
    titulo->setFont(fonte);
    return titulo;
}

void DialogoSenha::tentar()
{
    const Produto &p = produto();
    // While a wait is running, no attempt reaches the host and nothing is counted.
    const int espera = limite_.segundosRestantes();
    if (espera > 0) {
        erro(QStringLiteral("Muitas tentativas. Aguarde %1 segundos.").arg(espera));
        return;
    }
    const QString emUso = p.loginAtual ? p.loginAtual() : QString();
    // Compared trimmed and ignoring case. The field is read-only, so this normally matches; a
    // mismatch skips the host's check but still counts as a failure.
    const bool outraPessoa = login_->text().trimmed().compare(emUso, Qt::CaseInsensitive) != 0;
    QString motivo;
    bool certo = false;
    if (!outraPessoa && p.verificarCredenciais)
        certo = p.verificarCredenciais(login_->text(), senha_->text(), &motivo);
    if (certo) {
        limite_.acertou();
        senha_->clear();
        accept();
        return;
    }
    senha_->clear();
    senha_->setFocus();
    // Every failure is counted, the other-person case included. On the 5th, 10th and later
    // multiples of five, the wait message replaces the usual one.
    if (limite_.falhou()) {
        erro(QStringLiteral("Senha incorreta. Muitas tentativas: aguarde %1 segundos.")
                 .arg(LimiteTentativas::segundosDeEspera));
    } else if (outraPessoa) {
        erro(BloqueioRegras::outraPessoa(emUso, p.nome));
    } else {
        // The host's own reason is not shown: the lock only says the password was wrong.
        erro(QStringLiteral("Senha incorreta."));
    }
}

void DialogoSenha::reject()
{
    // Escape never unlocks.
}

void DialogoSenha::closeEvent(QCloseEvent *evento)
{
    // Ignoring every close event means the close gesture cannot end the dialog; only accept or
    // done end it.
    evento->ignore();
}

void DialogoSenha::esqueci()
{
    // A successful reset unlocks just as a right password would. A cancelled or failed reset
    // leaves the dialog open.
    if (SenhaDesktopDialog::redefinir(this))
        accept();
}

void DialogoSenha::fechar()
{
    const QString nome = produto().nome;
    const auto resposta = QMessageBox::question(
        this, QStringLiteral("Fechar o ") + nome,
        QStringLiteral("Fechar o %1 agora?\n\nO que não tiver sido salvo nas janelas abertas será perdido.").arg(nome),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // fecharPrograma (2) makes exec return a value apart from Accepted and Rejected, which
    // BloqueioInatividade::bloquear treats as closing the program.
    if (resposta == QMessageBox::Yes)
        done(fecharPrograma);
}

void DialogoSenha::erro(const QString &texto)
{
    erro_->setText(texto);
}

} // namespace BrivelAcesso::Interno
