/*
 * Runs the consult screen. Each user edit of the document field is masked again, the masked text
 * is checked, and that check sets the feedback line, the consult button and the already-consulted
 * notice. Settings are read fresh from Consultas whenever the screen is shown or the document is
 * checked, so changes made on another screen take effect without reconnecting anything. A
 * consultation goes through the bureau dialog, which stores the answer through Consultas::gravar;
 * the stored record is then reopened in the result window and the fields are cleared.
 */
#include "consultar/consultar_view.h"

#include "arquivo/consultas.h"
#include "consultar/aviso_ja_consultado.h"
#include "consultar/consultar_regras.h"
#include "consultar/mascara_documento.h"
#include "disposicao.h"
#include "kit_tela.h"
#include "largura_campo.h"
#include "spc_telas.h"
#include "titulo_tela.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPushButton>

using namespace KitTela;
using namespace KitTela::Disposicao;

ConsultarView::ConsultarView(QWidget *parent) : QWidget(parent)
{
    auto *titulo = TituloTela::criar(QStringLiteral("Consultar"), this);
    auto *introducao = rotulo(QStringLiteral("Consulte o CPF ou o CNPJ no <b>SPC Brasil</b>: dívidas em atraso, "
                                             "protestos, cheques sem fundo e ações judiciais. A consulta usa o seu "
                                             "operador da <b>CDL da sua cidade</b>; cada consulta é cobrada pela CDL "
                                             "e só pode ser feita com a <b>autorização da pessoa</b> (LGPD)."),
                              this, QStringLiteral("introducao"));
    prontidao_ = rotulo(QString(), this, QStringLiteral("prontidao"));
    criarCampos();
    criarBotoes();

    // Empty form labels keep the feedback line and the notice aligned under the document field.
    Coluna{titulo,
           introducao,
           prontidao_,
           espaco(8),
           Formulario{{QStringLiteral("CPF ou CNPJ:"), documento_},
                      {QString(), retornoDocumento_},
                      {QString(), jaConsultado_},
                      {QStringLiteral("Nome:"), nome_}},
           Linha{esticar(), botaoConsultar_, botaoConfigurar_, esticar()},
           esticar()}
        .aplicarEm(this);

    // The main window hands the focus here, so the user can type the document at once.
    setFocusProxy(documento_);
    ligar();
    // At construction nothing is connected to irParaConfiguracoes yet, so the configure button
    // starts hidden. It can appear only when showEvent runs atualizar again after the main window
    // has connected the signal.
    atualizar();
}

void ConsultarView::criarCampos()
{
    documento_ = campo(QStringLiteral("documento"), this, 0,
                       QStringLiteral("digite só os números: os pontos entram sozinhos"));
    LarguraCampo::aplicar(documento_, 260);
    documento_->setToolTip(QStringLiteral("11 números = CPF; 14 números = CNPJ"));
    // Letters too: a CNPJ may carry them (lower case typed is shown in capitals by the mask).
    aceitarSo(documento_, QStringLiteral("[0-9A-Za-z./ -]{0,20}"));
    retornoDocumento_ = rotulo(QString(), this, QStringLiteral("retornoDocumento"), Qt::RichText, false);
    jaConsultado_ = new AvisoJaConsultado(this);
    nome_ = campo(QStringLiteral("nome"), this, 0, QStringLiteral("opcional: sem ele, fica o nome que o SPC tem"), 120);
    LarguraCampo::aplicar(nome_, 420);
    nome_->setToolTip(QStringLiteral("Para achar a consulta depois, no Histórico"));
}

void ConsultarView::criarBotoes()
{
    botaoConsultar_ =
        botao(QStringLiteral("Consultar no SPC..."), QStringLiteral("botaoConsultar"), this, LarguraPeloTexto,
              QStringLiteral("Confere os dados, pede a autorização da pessoa e a senha de WebService, e consulta"));
    botaoConfigurar_ =
        botao(QStringLiteral("Configurar o SPC..."), QStringLiteral("botaoConfigurar"), this, LarguraPeloTexto,
              QStringLiteral("O código do operador da CDL e os produtos (tela Configurações)"));
}

void ConsultarView::ligar()
{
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
}

void ConsultarView::atualizar()
{
    const ConsultaCredito::Config config = Consultas::config();
    prontidao_->setText(ConsultarRegras::textoProntidao(config));
    // Until some screen answers the signal the button would lead nowhere, so it stays hidden.
    const bool haDestino = isSignalConnected(QMetaMethod::fromSignal(&ConsultarView::irParaConfiguracoes));
    // The button shows only while the operator or product codes are missing and some screen can
    // take the user to the settings.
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
            // For example, with "123.4" and the cursor at 4 (just after the dot), Backspace moves
            // the cursor to 3, so the key removes "3". The edit then masks "12.4" again as "124".
            // The filter does not consume the event, so the field still handles the key.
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
    // An edit that changes nothing in the masked form returns early, which avoids a second
    // textChanged and a cursor jump.
    if (edicao.texto == documento_->text())
        return;
    // setText puts the cursor at the end, so the mask's cursor must be set after it.
    documento_->setText(edicao.texto);
    documento_->setCursorPosition(edicao.cursor);
}

void ConsultarView::conferirDocumento()
{
    // The check works on the bare characters in capitals, so the mask's punctuation never affects
    // the length or the check digits.
    const QString documento = MascaraDocumento::caracteres(documento_->text());
    const ConsultarRegras::Conferencia conferencia = ConsultarRegras::conferir(documento);
    const ConsultaCredito::Config config = Consultas::config();
    retornoDocumento_->setText(conferencia.texto);
    // Consulting needs both a valid document and a configured operator; consultar relies on this
    // enabled state as its only gate.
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
    // Only 11 or 14 characters can reach this line, because the button needs a valid document.
    // Fourteen characters gives "J", and the 11 of a CPF give "F".
    alvo.tipo = alvo.documento.size() == 14 ? QStringLiteral("J") : QStringLiteral("F");
    alvo.nome = nome_->text().trimmed();

    ConsultaCredito::Consulta modelo;
    modelo.nome = alvo.nome;

    const qint64 id = ConsultaCreditoTelas::consultar(
        this, config, alvo, modelo,
        [](const ConsultaCredito::Consulta &consulta, const QByteArray &resposta, QString *erro) {
            return Consultas::gravar(consulta, resposta, erro);
        });
    // A non-positive id returns without the signal or clearing, so the typed document stays for
    // another try.
    if (id <= 0)
        return;

    Q_EMIT consultaGravada();
    QByteArray resposta;
    // The result window shows the record as read back from the archive, not the local model passed
    // to the dialog.
    const ConsultaCredito::Consulta gravada = Consultas::carregar(id, &resposta);
    ConsultaCreditoTelas::mostrarResultado(this, gravada, resposta, gravada.nome);
    // Clearing emits textChanged, which runs conferirDocumento with empty text, so the button is
    // disabled and the notice hidden again.
    documento_->clear();
    nome_->clear();
    documento_->setFocus();
}
