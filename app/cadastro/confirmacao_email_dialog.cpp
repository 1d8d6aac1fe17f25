/*
 * Runs the modal e-mail confirmation dialog: abrir builds it, comecar sends the first status GET
 * and starts the poll, then exec blocks until it closes. Each reply (the status poll, the code
 * POST and the resend POST) goes through a ConfirmacaoEmail rule function that returns a Reacao.
 * aplicar then either runs confirmar or refreshes the address line and the tinted status label and
 * regrows the window. confirmado_ is the latch they all share: once it is set, every later
 * callback returns early, the poll stops, the controls go off, and the dialog accepts itself after
 * fechamentoMs.
 */
#include "cadastro/confirmacao_email_dialog.h"

#include "cadastro/api_http.h"
#include "cadastro/ativacao.h"
#include "cadastro/confirmacao_email_regras.h"
#include "disposicao.h"
#include "kit_tela.h"

#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using ConfirmacaoEmail::Reacao;
using ConfirmacaoEmail::Tom;
using namespace KitTela;
using namespace KitTela::Disposicao;

ConfirmacaoEmailDialog::ConfirmacaoEmailDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Confirme o seu e-mail"));
    // Parented to the dialog, so the manager is deleted along with it.
    rede_ = new QNetworkAccessManager(this);

    auto *introducao = rotulo(QStringLiteral("Confirme o seu e-mail para terminar o cadastro. Ele é o caminho para o "
                                             "<b>\"Esqueci minha senha\"</b>. As consultas ao SPC já funcionam "
                                             "normalmente."),
                              this, QStringLiteral("introducao"));
    introducao->setMinimumWidth(560);
    // With an empty masked address the line reads "o seu e-mail" until the first status reply
    // brings the real one.
    endereco_ = rotulo(ConfirmacaoEmail::textoEndereco(QString(), false), this, QStringLiteral("endereco"));
    situacao_ = rotulo(QString(), this, QStringLiteral("situacao"));
    auto *dica = rotulo(QStringLiteral("Não chegou? Confira a pasta de spam (lixo eletrônico) e se o e-mail está "
                                       "escrito certo. Se estiver errado, use <b>Corrigir o e-mail</b>."),
                        this, QStringLiteral("dica"));
    auto *pedeCodigo = new QLabel(QStringLiteral("Se o link não abrir, digite o código do e-mail:"), this);
    // Must run before the layout below, which places codigo_ and confirmarCodigo_.
    criarCodigo();
    // None of the buttons is pressed by Enter in the code field.
    reenviar_ = botao(QStringLiteral("Reenviar o e-mail"), QStringLiteral("reenviar"), this, ForaDoEnter,
                      QStringLiteral("Manda um e-mail novo. O link e o código anteriores deixam de valer."));
    auto *corrigir = botao(QStringLiteral("Corrigir o e-mail"), QStringLiteral("corrigir"), this, ForaDoEnter,
                           QStringLiteral("Volta ao Meu cadastro para trocar o e-mail. Depois de salvar, o Tarvela "
                                          "manda a confirmação para o e-mail novo."));
    auto *fechar = botao(QStringLiteral("Fechar"), QStringLiteral("fechar"), this, ForaDoEnter,
                         QStringLiteral("O programa continua funcionando. O aviso ✉️ na barra de baixo lembra que "
                                        "falta confirmar."));

    Coluna{introducao,
           endereco_,
           situacao_,
           dica,
           Linha{pedeCodigo, codigo_, confirmarCodigo_, esticar()},
           Linha{esticar(), reenviar_, corrigir, fechar}}
        .aplicarEm(this);

    // The poll timer is only created here; comecar starts it, so comecar has to come after
    // construction.
    criarTemporizadores();
    connect(reenviar_, &QPushButton::clicked, this, &ConfirmacaoEmailDialog::reenviar);
    // corrigir_ is set before reject so that abrir can report it once exec returns.
    connect(corrigir, &QPushButton::clicked, this, [this] {
        corrigir_ = true;
        reject();
    });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}

void ConfirmacaoEmailDialog::criarCodigo()
{
    codigo_ = campo(QStringLiteral("codigo"), this, 0, QStringLiteral("000000"), 6);
    codigo_->setFixedWidth(90);
    aceitarSo(codigo_, QStringLiteral("\\d{0,6}"));
    confirmarCodigo_ = botao(QStringLiteral("Confirmar código"), QStringLiteral("confirmarCodigo"), this, ForaDoEnter,
                             QStringLiteral("Confirma o e-mail pelo código de 6 dígitos que veio no e-mail."));
    confirmarCodigo_->setEnabled(false);
    connect(codigo_, &QLineEdit::textChanged, this, [this](const QString &texto) {
        // On only with exactly six digits and no confirmation yet: "12345" keeps it off, "123456"
        // turns it on.
        confirmarCodigo_->setEnabled(ConfirmacaoEmail::podeConfirmarCodigo(confirmado_, texto));
    });
    connect(codigo_, &QLineEdit::returnPressed, this, [this] {
        // Enter does nothing while the code is short or a code request is in flight, because the
        // button is off in both cases.
        if (confirmarCodigo_->isEnabled())
            confirmarCodigo();
    });
    connect(confirmarCodigo_, &QPushButton::clicked, this, &ConfirmacaoEmailDialog::confirmarCodigo);
}

void ConfirmacaoEmailDialog::criarTemporizadores()
{
    consulta_ = new QTimer(this);
    consulta_->setObjectName(QStringLiteral("consultaPeriodica"));
    consulta_->setInterval(ConfirmacaoEmail::intervaloConsultaMs);
    reabilitar_ = new QTimer(this);
    reabilitar_->setObjectName(QStringLiteral("reabilitarReenvio"));
    // One-shot wait set by a "muitos_reenvios" reply; starting it again replaces the pending wait.
    reabilitar_->setSingleShot(true);
    connect(consulta_, &QTimer::timeout, this, &ConfirmacaoEmailDialog::consultar);
    connect(reabilitar_, &QTimer::timeout, this, [this] {
        // After confirmation the resend stays off for good.
        if (!confirmado_)
            reenviar_->setEnabled(true);
    });
}

void ConfirmacaoEmailDialog::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Sized at show time, when the width the texts wrap at is known.
    ajustar();
}

void ConfirmacaoEmailDialog::ajustar()
{
    // A layout's minimum size leaves out what word-wrapped labels need at the actual width.
    QLayout *l = layout();
    // Takes the wider of the current width and the layout's minimum, then the height the wrapped
    // labels need at that width. For example, at 600 px a label that wraps to three lines raises
    // altura above the plain size hint.
    const int largura = qMax(width(), l->totalMinimumSize().width());
    const int altura = l->hasHeightForWidth() ? l->totalHeightForWidth(largura) : l->totalSizeHint().height();
    // The user cannot shrink the window below the wrapped height; resize only grows it, never
    // shrinks it.
    setMinimumSize(l->totalMinimumSize().width(), altura);
    if (height() < altura || width() < largura)
        resize(largura, qMax(height(), altura));
}

bool ConfirmacaoEmailDialog::abrir(QWidget *pai, bool *corrigir)
{
    ConfirmacaoEmailDialog dialogo(pai);
    dialogo.comecar();
    dialogo.exec();
    if (corrigir)
        *corrigir = dialogo.corrigir();
    // Only a confirmation makes this true; closing by Fechar or Corrigir returns false unless the
    // confirmation already came in.
    return dialogo.confirmado();
}

void ConfirmacaoEmailDialog::comecar()
{
    situacao_->setStyleSheet(ConfirmacaoEmail::estilo(Tom::Ambar));
    situacao_->setText(QStringLiteral("⏳ Consultando o servidor..."));
    consultar();
    consulta_->start();
}

void ConfirmacaoEmailDialog::consultar()
{
    // If the dialog is gone when the reply arrives, eu is null and the callback does nothing.
    QPointer<ConfirmacaoEmailDialog> eu(this);
    ApiHttp::requisitar(rede_, "GET", QStringLiteral("/v1/vantiro/email"), std::nullopt,
                        [eu](int status, const QJsonObject &resposta, const QString &) {
        // Poll replies after confirmation are dropped so that a stale pending status cannot
        // overwrite the green message.
        if (!eu || eu->confirmado_)
            return;
        eu->aplicar(ConfirmacaoEmail::aoStatus(status, resposta));
    });
}

void ConfirmacaoEmailDialog::confirmarCodigo()
{
    // Off while the request is in flight, so the same code is not posted twice.
    confirmarCodigo_->setEnabled(false);
    QPointer<ConfirmacaoEmailDialog> eu(this);
    ApiHttp::requisitar(rede_, "POST", QStringLiteral("/v1/vantiro/email/confirmar"),
                        QJsonObject{{QStringLiteral("codigo"), codigo_->text()}},
                        [eu](int status, const QJsonObject &resposta, const QString &) {
        // Once confirmed, a late failure must not take the green message back.
        if (!eu || eu->confirmado_)
            return;
        const Reacao reacao = ConfirmacaoEmail::aoCodigo(status, resposta);
        if (!reacao.confirmar)
            eu->confirmarCodigo_->setEnabled(eu->codigo_->text().size() == 6);
        eu->aplicar(reacao);
    });
}

void ConfirmacaoEmailDialog::reenviar()
{
    // Off while in flight; the reply decides whether it returns at once (habilitarReenvio) or
    // after esperaMs through reabilitar_.
    reenviar_->setEnabled(false);
    QPointer<ConfirmacaoEmailDialog> eu(this);
    ApiHttp::requisitar(rede_, "POST", QStringLiteral("/v1/vantiro/email/reenviar"), QJsonObject(),
                        [eu](int status, const QJsonObject &resposta, const QString &) {
        if (!eu || eu->confirmado_)
            return;
        const Reacao reacao = ConfirmacaoEmail::aoReenvio(status, resposta);
        if (!reacao.confirmar) {
            if (reacao.habilitarReenvio)
                eu->reenviar_->setEnabled(true);
            // The new mail voids the old code; clearing the field fires textChanged, which turns
            // the confirm button off.
            if (reacao.limparCodigo)
                eu->codigo_->clear();
            if (reacao.esperaMs >= 0)
                eu->reabilitar_->start(reacao.esperaMs);
        }
        eu->aplicar(reacao);
    });
}

void ConfirmacaoEmailDialog::aplicar(const Reacao &reacao)
{
    // A confirmation overrides every other member of the reaction.
    if (reacao.confirmar) {
        confirmar();
        return;
    }
    if (reacao.trocarEndereco)
        endereco_->setText(reacao.endereco);
    situacao_->setStyleSheet(ConfirmacaoEmail::estilo(reacao.aviso.tom));
    situacao_->setText(reacao.aviso.texto);
    // New texts may wrap to more lines than the old ones.
    ajustar();
}

void ConfirmacaoEmailDialog::confirmar()
{
    // Two replies can both confirm; only the first one acts.
    if (confirmado_)
        return;
    confirmado_ = true;
    consulta_->stop();
    Ativacao::gravarEmailConfirmado(true);
    situacao_->setStyleSheet(ConfirmacaoEmail::estilo(Tom::Verde));
    situacao_->setText(QStringLiteral("✅ E-mail confirmado! O cadastro está completo."));
    reenviar_->setEnabled(false);
    confirmarCodigo_->setEnabled(false);
    codigo_->setEnabled(false);
    ajustar();
    // The green message stays for fechamentoMs (2000 ms), then accept ends exec with confirmado_
    // set.
    QTimer::singleShot(ConfirmacaoEmail::fechamentoMs, this, &QDialog::accept);
}
