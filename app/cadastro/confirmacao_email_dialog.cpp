#include "cadastro/confirmacao_email_dialog.h"

#include "cadastro/api_http.h"
#include "cadastro/ativacao.h"
#include "cadastro/confirmacao_email_regras.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

using ConfirmacaoEmail::Reacao;
using ConfirmacaoEmail::Tom;

namespace {

QLabel *rotuloRico(const QString &texto, const QString &nome, QWidget *pai)
{
    auto *rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(nome);
    rotulo->setTextFormat(Qt::RichText);
    rotulo->setWordWrap(true);
    return rotulo;
}

QPushButton *botao(const QString &texto, const QString &nome, const QString &dica, QWidget *pai)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setToolTip(dica);
    // Enter in the code field must not press "Fechar".
    b->setAutoDefault(false);
    return b;
}

} // namespace

ConfirmacaoEmailDialog::ConfirmacaoEmailDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Confirme o seu e-mail"));
    rede_ = new QNetworkAccessManager(this);

    auto *layout = new QVBoxLayout(this);
    auto *intro = rotuloRico(QStringLiteral("Confirme o seu e-mail para terminar o cadastro. Ele é o caminho para o "
                                            "<b>\"Esqueci minha senha\"</b>. As consultas ao SPC já funcionam normalmente."),
                             QStringLiteral("introducao"), this);
    intro->setMinimumWidth(560);
    layout->addWidget(intro);
    endereco_ = rotuloRico(ConfirmacaoEmail::textoEndereco(QString(), false), QStringLiteral("endereco"), this);
    layout->addWidget(endereco_);
    situacao_ = rotuloRico(QString(), QStringLiteral("situacao"), this);
    layout->addWidget(situacao_);
    layout->addWidget(rotuloRico(QStringLiteral("Não chegou? Confira a pasta de spam (lixo eletrônico) e se o e-mail está "
                                                "escrito certo. Se estiver errado, use <b>Corrigir o e-mail</b>."),
                                 QStringLiteral("dica"), this));

    auto *linhaCodigo = new QHBoxLayout;
    linhaCodigo->addWidget(new QLabel(QStringLiteral("Se o link não abrir, digite o código do e-mail:"), this));
    codigo_ = new QLineEdit(this);
    codigo_->setObjectName(QStringLiteral("codigo"));
    codigo_->setMaxLength(6);
    codigo_->setFixedWidth(90);
    codigo_->setPlaceholderText(QStringLiteral("000000"));
    codigo_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), codigo_));
    linhaCodigo->addWidget(codigo_);
    confirmarCodigo_ = botao(QStringLiteral("Confirmar código"), QStringLiteral("confirmarCodigo"),
                             QStringLiteral("Confirma o e-mail pelo código de 6 dígitos que veio no e-mail."), this);
    confirmarCodigo_->setEnabled(false);
    linhaCodigo->addWidget(confirmarCodigo_);
    linhaCodigo->addStretch();
    layout->addLayout(linhaCodigo);

    auto *linhaBotoes = new QHBoxLayout;
    linhaBotoes->addStretch();
    reenviar_ = botao(QStringLiteral("Reenviar o e-mail"), QStringLiteral("reenviar"),
                      QStringLiteral("Manda um e-mail novo. O link e o código anteriores deixam de valer."), this);
    auto *corrigir = botao(QStringLiteral("Corrigir o e-mail"), QStringLiteral("corrigir"),
                           QStringLiteral("Volta ao Meu cadastro para trocar o e-mail. Depois de salvar, o Tarvela manda "
                                          "a confirmação para o e-mail novo."),
                           this);
    auto *fechar = botao(QStringLiteral("Fechar"), QStringLiteral("fechar"),
                         QStringLiteral("O programa continua funcionando. O aviso ✉️ na barra de baixo lembra que falta "
                                        "confirmar."),
                         this);
    linhaBotoes->addWidget(reenviar_);
    linhaBotoes->addWidget(corrigir);
    linhaBotoes->addWidget(fechar);
    layout->addLayout(linhaBotoes);

    consulta_ = new QTimer(this);
    consulta_->setObjectName(QStringLiteral("consultaPeriodica"));
    consulta_->setInterval(ConfirmacaoEmail::intervaloConsultaMs);
    reabilitar_ = new QTimer(this);
    reabilitar_->setObjectName(QStringLiteral("reabilitarReenvio"));
    reabilitar_->setSingleShot(true);

    connect(consulta_, &QTimer::timeout, this, &ConfirmacaoEmailDialog::consultar);
    connect(reabilitar_, &QTimer::timeout, this, [this] {
        if (!confirmado_)
            reenviar_->setEnabled(true);
    });
    connect(codigo_, &QLineEdit::textChanged, this, [this](const QString &texto) {
        confirmarCodigo_->setEnabled(ConfirmacaoEmail::podeConfirmarCodigo(confirmado_, texto));
    });
    connect(codigo_, &QLineEdit::returnPressed, this, [this] {
        if (confirmarCodigo_->isEnabled())
            confirmarCodigo();
    });
    connect(confirmarCodigo_, &QPushButton::clicked, this, &ConfirmacaoEmailDialog::confirmarCodigo);
    connect(reenviar_, &QPushButton::clicked, this, &ConfirmacaoEmailDialog::reenviar);
    connect(corrigir, &QPushButton::clicked, this, [this] {
        corrigir_ = true;
        reject();
    });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}

void ConfirmacaoEmailDialog::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    ajustar();
}

void ConfirmacaoEmailDialog::ajustar()
{
    // A layout's minimum size leaves out what word-wrapped labels need at the actual width.
    QLayout *l = layout();
    const int largura = qMax(width(), l->totalMinimumSize().width());
    const int altura = l->hasHeightForWidth() ? l->totalHeightForWidth(largura) : l->totalSizeHint().height();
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
    QPointer<ConfirmacaoEmailDialog> eu(this);
    ApiHttp::requisitar(rede_, "GET", QStringLiteral("/v1/vantiro/email"), std::nullopt,
                        [eu](int status, const QJsonObject &resposta, const QString &) {
        if (!eu || eu->confirmado_)
            return;
        eu->aplicar(ConfirmacaoEmail::aoStatus(status, resposta));
    });
}

void ConfirmacaoEmailDialog::confirmarCodigo()
{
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
    if (reacao.confirmar) {
        confirmar();
        return;
    }
    if (reacao.trocarEndereco)
        endereco_->setText(reacao.endereco);
    situacao_->setStyleSheet(ConfirmacaoEmail::estilo(reacao.aviso.tom));
    situacao_->setText(reacao.aviso.texto);
    ajustar();
}

void ConfirmacaoEmailDialog::confirmar()
{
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
    QTimer::singleShot(ConfirmacaoEmail::fechamentoMs, this, &QDialog::accept);
}
