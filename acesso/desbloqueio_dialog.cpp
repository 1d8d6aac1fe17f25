#include "desbloqueio_dialog.h"

#include "acesso.h"
#include "bloqueio_regras.h"
#include "senha_desktop_dialog.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace BrivelAcesso::Interno {

DialogoSenha::DialogoSenha(QWidget *pai, int minutos)
    : QDialog(pai, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    const Produto &p = produto();
    setObjectName(QStringLiteral("dialogoSenha"));
    setWindowModality(Qt::ApplicationModal);
    setFixedWidth(380);
    setWindowTitle(p.nome + QStringLiteral(" bloqueado"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 22, 28, 22);
    layout->setSpacing(10);

    auto *titulo = new QLabel(QStringLiteral("🔒 ") + p.nome + QStringLiteral(" bloqueado"), this);
    titulo->setObjectName(QStringLiteral("tituloBloqueio"));
    titulo->setTextFormat(Qt::PlainText);
    titulo->setAlignment(Qt::AlignCenter);
    QFont fonte = titulo->font();
    fonte.setWeight(QFont::Bold);
    fonte.setPointSizeF(font().pointSizeF() + 4);
    titulo->setFont(fonte);
    layout->addWidget(titulo);

    auto *mensagem = new QLabel(BloqueioRegras::mensagem(minutos), this);
    mensagem->setObjectName(QStringLiteral("mensagemBloqueio"));
    mensagem->setTextFormat(Qt::PlainText);
    mensagem->setAlignment(Qt::AlignCenter);
    mensagem->setWordWrap(true);
    layout->addWidget(mensagem);

    auto *formulario = new QFormLayout;
    login_ = new QLineEdit(p.loginAtual ? p.loginAtual() : QString(), this);
    login_->setObjectName(QStringLiteral("login"));
    login_->setReadOnly(true);
    formulario->addRow(QStringLiteral("Login:"), login_);
    senha_ = new QLineEdit(this);
    senha_->setObjectName(QStringLiteral("senha"));
    senha_->setEchoMode(QLineEdit::Password);
    formulario->addRow(QStringLiteral("Senha:"), senha_);
    layout->addLayout(formulario);

    erro_ = new QLabel(this);
    erro_->setObjectName(QStringLiteral("erro"));
    erro_->setTextFormat(Qt::PlainText);
    erro_->setAlignment(Qt::AlignCenter);
    erro_->setWordWrap(true);
    erro_->setStyleSheet(QStringLiteral("color: #C0392B;"));
    layout->addWidget(erro_);

    // Enter in the password field reaches the default button; a second handler would count
    // every wrong password twice.
    auto *desbloquear = new QPushButton(QStringLiteral("Desbloquear"), this);
    desbloquear->setDefault(true);
    connect(desbloquear, &QPushButton::clicked, this, &DialogoSenha::tentar);
    layout->addWidget(desbloquear);

    auto *esqueci = new QPushButton(QStringLiteral("Esqueci minha senha"), this);
    esqueci->setAutoDefault(false);
    esqueci->setToolTip(BloqueioRegras::dicaEsqueci(p.dicaEsqueci));
    connect(esqueci, &QPushButton::clicked, this, &DialogoSenha::esqueci);
    layout->addWidget(esqueci);

    auto *fechar = new QPushButton(QStringLiteral("Fechar o ") + p.nome, this);
    fechar->setAutoDefault(false);
    fechar->setToolTip(BloqueioRegras::dicaFechar(p.dicaFechar, p.nome));
    connect(fechar, &QPushButton::clicked, this, &DialogoSenha::fechar);
    layout->addWidget(fechar);

    senha_->setFocus();
}

void DialogoSenha::tentar()
{
    const Produto &p = produto();
    const int espera = limite_.segundosRestantes();
    if (espera > 0) {
        erro(QStringLiteral("Muitas tentativas. Aguarde %1 segundos.").arg(espera));
        return;
    }
    const QString emUso = p.loginAtual ? p.loginAtual() : QString();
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
    evento->ignore();
}

void DialogoSenha::esqueci()
{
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
    if (resposta == QMessageBox::Yes)
        done(fecharPrograma);
}

void DialogoSenha::erro(const QString &texto)
{
    erro_->setText(texto);
}

} // namespace BrivelAcesso::Interno
