#include "consultar/consultar_view.h"

#include "consultar/aviso_ja_consultado.h"
#include "consultar/consultar_regras.h"
#include "arquivo/consultas.h"
#include "largura_botao.h"
#include "largura_campo.h"
#include "consultar/mascara_documento.h"
#include "spc_telas.h"
#include "titulo_tela.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

ConsultarView::ConsultarView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);

    auto *titulo = KitTela::TituloTela::criar(QStringLiteral("Consultar"), this);
    layout->addWidget(titulo);

    auto *introducao = new QLabel(this);
    introducao->setObjectName(QStringLiteral("introducao"));
    introducao->setTextFormat(Qt::RichText);
    introducao->setWordWrap(true);
    introducao->setText(QStringLiteral(
        "Consulte o CPF ou o CNPJ no <b>SPC Brasil</b>: dívidas em atraso, protestos, cheques sem fundo e "
        "ações judiciais. A consulta usa o seu operador da <b>CDL da sua cidade</b>; cada consulta é cobrada "
        "pela CDL e só pode ser feita com a <b>autorização da pessoa</b> (LGPD)."));
    layout->addWidget(introducao);

    prontidao_ = new QLabel(this);
    prontidao_->setObjectName(QStringLiteral("prontidao"));
    prontidao_->setTextFormat(Qt::RichText);
    prontidao_->setWordWrap(true);
    layout->addWidget(prontidao_);
    layout->addSpacing(8);

    auto *formulario = new QFormLayout;
    documento_ = new QLineEdit(this);
    documento_->setObjectName(QStringLiteral("documento"));
    documento_->setPlaceholderText(QStringLiteral("digite só os números: os pontos entram sozinhos"));
    KitTela::LarguraCampo::aplicar(documento_, 260);
    documento_->setToolTip(QStringLiteral("11 números = CPF; 14 números = CNPJ"));
    // Letters too: a CNPJ may carry them (lower case typed is shown in capitals by the mask).
    documento_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9A-Za-z./ -]{0,20}")), documento_));
    formulario->addRow(QStringLiteral("CPF ou CNPJ:"), documento_);

    retornoDocumento_ = new QLabel(this);
    retornoDocumento_->setObjectName(QStringLiteral("retornoDocumento"));
    retornoDocumento_->setTextFormat(Qt::RichText);
    formulario->addRow(QString(), retornoDocumento_);
    jaConsultado_ = new AvisoJaConsultado(this);
    formulario->addRow(QString(), jaConsultado_);

    nome_ = new QLineEdit(this);
    nome_->setObjectName(QStringLiteral("nome"));
    nome_->setMaxLength(120);
    nome_->setPlaceholderText(QStringLiteral("opcional: sem ele, fica o nome que o SPC tem"));
    KitTela::LarguraCampo::aplicar(nome_, 420);
    nome_->setToolTip(QStringLiteral("Para achar a consulta depois, no Histórico"));
    formulario->addRow(QStringLiteral("Nome:"), nome_);
    layout->addLayout(formulario);

    auto *botoes = new QHBoxLayout;
    botaoConsultar_ = new QPushButton(QStringLiteral("Consultar no SPC..."), this);
    botaoConsultar_->setObjectName(QStringLiteral("botaoConsultar"));
    botaoConsultar_->setToolTip(
        QStringLiteral("Confere os dados, pede a autorização da pessoa e a senha de WebService, e consulta"));
    botaoConfigurar_ = new QPushButton(QStringLiteral("Configurar o SPC..."), this);
    botaoConfigurar_->setObjectName(QStringLiteral("botaoConfigurar"));
    botaoConfigurar_->setToolTip(QStringLiteral("O código do operador da CDL e os produtos (tela Configurações)"));
    KitTela::LarguraBotao::aplicar(botaoConsultar_);
    KitTela::LarguraBotao::aplicar(botaoConfigurar_);
    botoes->addStretch();
    botoes->addWidget(botaoConsultar_);
    botoes->addWidget(botaoConfigurar_);
    botoes->addStretch();
    layout->addLayout(botoes);
    layout->addStretch();

    // The main window hands the focus here, so the user can type the document at once.
    setFocusProxy(documento_);

    documento_->installEventFilter(this);
    connect(documento_, &QLineEdit::textEdited, this, &ConsultarView::formatarDocumento);
    // When the mask rewrites the field, the edit's own textChanged still follows with the old text: one check.
    connect(documento_, &QLineEdit::textChanged, this, [this](const QString &texto) {
        if (texto == documento_->text())
            conferirDocumento();
    });
    connect(documento_, &QLineEdit::returnPressed, this, &ConsultarView::consultar);
    connect(botaoConsultar_, &QPushButton::clicked, this, &ConsultarView::consultar);
    connect(botaoConfigurar_, &QPushButton::clicked, this, &ConsultarView::irParaConfiguracoes);

    atualizar();
}

void ConsultarView::atualizar()
{
    const ConsultaCredito::Config config = Consultas::config();
    prontidao_->setText(ConsultarRegras::textoProntidao(config));
    // Until some screen answers the signal the button would lead nowhere, so it stays hidden.
    const bool haDestino = isSignalConnected(QMetaMethod::fromSignal(&ConsultarView::irParaConfiguracoes));
    botaoConfigurar_->setVisible(haDestino && !ConsultarRegras::operadorConfigurado(config));
    conferirDocumento();
}

void ConsultarView::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    atualizar();
}

bool ConsultarView::eventFilter(QObject *alvo, QEvent *evento)
{
    // Delete or Backspace beside a separator acts on the character beyond it.
    if (alvo == documento_ && evento->type() == QEvent::KeyPress && !documento_->hasSelectedText()) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        if (tecla->modifiers() == Qt::NoModifier
            && (tecla->key() == Qt::Key_Delete || tecla->key() == Qt::Key_Backspace)) {
            documento_->setCursorPosition(MascaraDocumento::cursorParaApagar(
                documento_->text(), documento_->cursorPosition(), tecla->key() == Qt::Key_Delete));
        }
    }
    return QWidget::eventFilter(alvo, evento);
}

void ConsultarView::formatarDocumento()
{
    const MascaraDocumento::Edicao edicao = MascaraDocumento::formatar(documento_->text(),
                                                                        documento_->cursorPosition());
    if (edicao.texto == documento_->text())
        return;
    documento_->setText(edicao.texto);
    documento_->setCursorPosition(edicao.cursor);
}

void ConsultarView::conferirDocumento()
{
    const QString documento = MascaraDocumento::caracteres(documento_->text());
    const ConsultarRegras::Conferencia conferencia = ConsultarRegras::conferir(documento);
    const ConsultaCredito::Config config = Consultas::config();
    retornoDocumento_->setText(conferencia.texto);
    botaoConsultar_->setEnabled(conferencia.valido && ConsultarRegras::operadorConfigurado(config));
    jaConsultado_->conferir(documento, conferencia.valido, config.ambiente);
}

void ConsultarView::consultar()
{
    // Enter in the document field arrives here too; it must not go past an invalid or unready case.
    if (!botaoConsultar_->isEnabled())
        return;

    const ConsultaCredito::Config config = Consultas::config();
    ConsultaCreditoTelas::Alvo alvo;
    alvo.documento = MascaraDocumento::caracteres(documento_->text());
    alvo.tipo = alvo.documento.size() == 14 ? QStringLiteral("J") : QStringLiteral("F");
    alvo.nome = nome_->text().trimmed();

    ConsultaCredito::Consulta modelo;
    modelo.nome = alvo.nome;

    const qint64 id = ConsultaCreditoTelas::consultar(
        this, config, alvo, modelo,
        [](const ConsultaCredito::Consulta &consulta, const QByteArray &resposta, QString *erro) {
            return Consultas::gravar(consulta, resposta, erro);
        });
    if (id <= 0)
        return;

    Q_EMIT consultaGravada();
    QByteArray resposta;
    const ConsultaCredito::Consulta gravada = Consultas::carregar(id, &resposta);
    ConsultaCreditoTelas::mostrarResultado(this, gravada, resposta, gravada.nome);
    documento_->clear();
    nome_->clear();
    documento_->setFocus();
}
