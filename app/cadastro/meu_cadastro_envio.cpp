// The screen's requests to the service: the first registration, the save of an edit, and the
// confirmation sequence that may follow either.
#include "cadastro/meu_cadastro_view.h"

#include "cadastro/api_http.h"
#include "cadastro/confirmacao_email_dialog.h"

#include "cadastro/meu_cadastro_regras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

void MeuCadastroView::aviso(const QString &texto)
{
    // The service's words may hold anything: shown as they are, never as markup.
    QMessageBox caixa(QMessageBox::Warning, QStringLiteral("Meu cadastro"), texto, QMessageBox::Ok, this);
    caixa.setTextFormat(Qt::PlainText);
    caixa.exec();
}

// Checks for missing fields, asks for confirmation with a summary, then registers and, on success,
// may go straight on to the e-mail confirmation.
void MeuCadastroView::cadastrar()
{
    const Ativacao::Cadastro cadastro = ficha();
    // Any missing field stops here, before the question is asked.
    const Ativacao::ErrosDeCampo falta = Ativacao::faltaParaCadastrar(cadastro);
    if (!falta.isEmpty()) {
        aviso(MeuCadastroRegras::textoFaltando(falta));
        return;
    }
    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Meu cadastro"), MeuCadastroRegras::resumo(cadastro),
                         QMessageBox::NoButton, this);
    pergunta.setTextFormat(Qt::RichText);
    QAbstractButton *sim = pergunta.addButton(QStringLiteral("Cadastrar"), QMessageBox::YesRole);
    QAbstractButton *voltar = pergunta.addButton(QStringLiteral("Voltar"), QMessageBox::NoRole);
    // Escape counts as Voltar; any close other than Cadastrar leaves clickedButton different from
    // sim, so nothing is sent.
    pergunta.setEscapeButton(voltar);
    pergunta.exec();
    if (pergunta.clickedButton() != sim)
        return;

    Ativacao::gravarCadastro(cadastro);
    ocupado_ = true;
    cadastrar_->setText(QStringLiteral("Cadastrando..."));
    atualizarBotoes();
    QPointer<MeuCadastroView> eu(this);
    Ativacao::ativar(rede_, cadastro, [eu](bool ok, const QString &mensagem, const Ativacao::ErrosDeCampo &) {
        if (!eu)
            return;
        eu->ocupado_ = false;
        // The label goes back whatever the outcome; the busy flag is cleared before the buttons
        // are recomputed.
        eu->cadastrar_->setText(QStringLiteral("Fazer o cadastro..."));
        if (!ok) {
            eu->atualizarBotoes();
            eu->aviso(mensagem);
            return;
        }
        eu->carregar();
        Q_EMIT eu->cadastroMudou();
        QMessageBox caixa(QMessageBox::Information, QStringLiteral("Meu cadastro"),
                          MeuCadastroRegras::mensagemDoCadastroFeito(mensagem, ApiHttp::tokenForaDoCofre()),
                          QMessageBox::Ok, eu);
        caixa.setTextFormat(Qt::PlainText);
        caixa.exec();
        // eu is checked again because exec above runs an event loop during which the view may be
        // destroyed.
        if (eu && Ativacao::emailPendente())
            eu->confirmarEmail();
    });
}

void MeuCadastroView::salvar()
{
    const Ativacao::Cadastro cadastro = ficha();
    ocupado_ = true;
    atualizarBotoes();
    QPointer<MeuCadastroView> eu(this);
    // The form is captured by value so that the reply stores what was sent, not what is typed by
    // then.
    Ativacao::enviarCadastro(rede_, cadastro, [eu, cadastro](bool ok, const QString &mensagem) {
        if (!eu)
            return;
        eu->ocupado_ = false;
        if (!ok) {
            eu->atualizarBotoes();
            eu->aviso(QStringLiteral("Não foi possível salvar no servidor:\n") + mensagem
                      + QStringLiteral("\n\nNada foi mudado. Confira e tente de novo."));
            return;
        }
        // Compared before gravarCadastro overwrites the stored record; case-insensitive, so
        // changing only the capitals does not reopen the confirmation.
        const bool outroEmail = cadastro.email.compare(Ativacao::cadastro().email, Qt::CaseInsensitive) != 0;
        Ativacao::gravarCadastro(cadastro);
        eu->carregar();
        Q_EMIT eu->cadastroMudou();
        if (outroEmail && Ativacao::emailPendente())
            eu->confirmarEmail();
    });
}

void MeuCadastroView::confirmarEmail()
{
    bool corrigir = false;
    ConfirmacaoEmailDialog::abrir(this, &corrigir);
    // Reloaded whatever the dialog's outcome, since the confirmation may have arrived while it was
    // open.
    carregar();
    Q_EMIT cadastroMudou();
    // Corrigir unlocks the form and selects the address so it can be typed over.
    if (corrigir) {
        travar(false);
        email_->setFocus();
        email_->selectAll();
    }
}
