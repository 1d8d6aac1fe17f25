/*
 * The settings panel for the bureau operator: it shows the operator code, the two product codes
 * and the environment from the host's Armazem, locked until Alterar unlocks them. carregar fills
 * the fields from armazem_.ler, keeps a joined snapshot in salvo_ and relocks, and atualizarSalvar
 * compares the screen's snapshot with it, so Salvar is enabled only for a real change. verProdutos
 * asks for the web-service password in a modal dialog and hands it to
 * ConsultaCredito::listarProdutos. The answer reaches concluirListagem, which opens the product
 * picker, and each pick unlocks the panel and fills one product field. QPointer guards follow
 * every modal loop or host callback that could delete the panel.
 */
#include "spc_configuracao.h"

#include "disposicao.h"
#include "kit_tela.h"
#include "spc_escolha_produtos.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace KitTela;
using namespace KitTela::Disposicao;

namespace ConsultaCreditoTelas {

namespace {

// Border colour of the password notice.
const char *const kVerde = "#2f9e44";
// Keys stored as the combo's item data and in Config::ambiente; producao() compares against the
// first.
const char *const kProducao = "producao";
const char *const kTreinamento = "treinamento";

QString textoVerProdutos()
{
    return QStringLiteral("Ver os produtos liberados...");
}

// One string for change detection; for example operator "123", both products "325", production
// gives "123|325|325|producao", compared with salvo_.
QString juntar(const ConsultaCredito::Config &config)
{
    return QStringList{config.operador, config.produtoPf, config.produtoPj, config.ambiente}.join(QLatin1Char('|'));
}

bool producao(const QString &ambiente)
{
    return ambiente == QLatin1String(kProducao);
}

// The training wording warns that a production operator code is rejected by the training
// environment.
QString ambienteDaFalha(const QString &ambiente)
{
    return producao(ambiente) ? QStringLiteral("Produção")
                              : QStringLiteral("Treinamento (o operador de produção não funciona aqui)");
}

// On the heap and guarded: the panel may go away while the box is open, taking the box along.
void caixa(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &texto)
{
    // The guard turns null if the parent's deletion takes the box during exec(), and deleting null
    // then does nothing.
    QPointer<QMessageBox> mb = new QMessageBox(icone, titulo, texto, QMessageBox::Ok, pai);
    mb->exec();
    delete mb.data();
}

} // namespace

// Builds the labels, the fields and the buttons, lays them out, then connects the signals and
// loads the stored settings, which leaves the panel locked.
Configuracao::Configuracao(const Armazem &armazem, const QString &introducao, QWidget *parent)
    : QWidget(parent), armazem_(armazem)
{
    auto *intro = rotulo(introducao, this, QStringLiteral("introducao"));
    auto *aviso = rotulo(QStringLiteral("🔒 A senha de WebService é pedida a cada consulta e <b>nunca fica "
                                        "gravada</b>. O resultado não vai ao servidor da Brivel."),
                         this, QStringLiteral("avisoSenha"));
    aviso->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    aviso->setStyleSheet(
        QStringLiteral("border: 1px solid %1; border-radius: 4px; padding: 6px;").arg(QLatin1String(kVerde)));
    // Must run before the Formulario below, which takes the field pointers.
    criarCampos();
    produtos_ = botao(textoVerProdutos(), QStringLiteral("verProdutos"), this, {},
                      QStringLiteral("Pergunta ao SPC quais produtos este operador pode usar (não é cobrado; o SPC "
                                     "só responde no ambiente de produção) e deixa escolher o de CPF e o de CNPJ"));
    // Wraps rather than widen the panel past the page with large letters.
    auto *dica = rotulo(QStringLiteral("usa o operador e o ambiente escolhidos acima"), this,
                        QStringLiteral("dicaProdutos"), Qt::AutoText);
    // Disabled only to draw the hint greyed out.
    dica->setEnabled(false);
    alterar_ = botao(QStringLiteral("Alterar"), QStringLiteral("alterar"), this);
    cancelar_ = botao(QStringLiteral("Cancelar"), QStringLiteral("cancelar"), this);
    salvar_ = botao(QStringLiteral("Salvar"), QStringLiteral("salvar"), this);

    Coluna{intro,
           aviso,
           Formulario{{QStringLiteral("Código do operador:"), operador_},
                      {QStringLiteral("Produto para CPF:"), produtoPf_},
                      {QStringLiteral("Produto para CNPJ:"), produtoPj_},
                      {QStringLiteral("Ambiente:"), ambiente_}},
           Linha{produtos_, Item(dica, 1)},
           Linha{alterar_, cancelar_, salvar_, esticar(1)}}
        .aplicarEm(this);

    // Connections come first so the textChanged signals raised while carregar fills the fields
    // already update the buttons; travar then sets their final state.
    ligar();
    carregar();
}

void Configuracao::criarCampos()
{
    // At most 30 letters or digits for the operator, and up to 6 digits for each product.
    operador_ = campo(QStringLiteral("operador"), this, 200);
    aceitarSo(operador_, QStringLiteral("[0-9A-Za-z]{0,30}"));
    operador_->setToolTip(QStringLiteral("O código do operador que a CDL liberou (só números, em geral)"));
    produtoPf_ = campo(QStringLiteral("produtoPf"), this, 100, QStringLiteral("ex.: 325"));
    aceitarSo(produtoPf_, QStringLiteral("[0-9]{0,6}"));
    produtoPf_->setToolTip(QStringLiteral("O código do produto do SPC para consultar CPF, o que a CDL liberou (no "
                                          "treinamento, 325 funciona)"));
    produtoPj_ = campo(QStringLiteral("produtoPj"), this, 100, QStringLiteral("ex.: 325"));
    aceitarSo(produtoPj_, QStringLiteral("[0-9]{0,6}"));
    produtoPj_->setToolTip(
        QStringLiteral("O código do produto do SPC para consultar CNPJ (pode ser o mesmo do CPF)"));
    ambiente_ = new QComboBox(this);
    ambiente_->setObjectName(QStringLiteral("ambiente"));
    // Each item shows the nomeDoAmbiente text and stores the key, which findData and currentData
    // read back.
    for (const char *chave : {kProducao, kTreinamento}) {
        const QString valor = QString::fromLatin1(chave);
        ambiente_->addItem(ConsultaCredito::nomeDoAmbiente(valor), valor);
    }
    // As wide as its longest item, like the fields above it, rather than across the whole panel.
    ambiente_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    ambiente_->setToolTip(
        QStringLiteral("Treinamento: o ambiente de teste do SPC (o operador de teste é outro, pedido à CDL)"));
}

void Configuracao::ligar()
{
    connect(produtos_, &QPushButton::clicked, this, [this] { verProdutos(); });
    // Unlocks the fields and puts the cursor on the operator code.
    connect(alterar_, &QPushButton::clicked, this, [this] {
        travar(false);
        operador_->setFocus();
    });
    // Cancel throws the edits away by reloading the stored settings, which also relocks.
    connect(cancelar_, &QPushButton::clicked, this, [this] { carregar(); });
    connect(salvar_, &QPushButton::clicked, this, [this] { salvar(); });
    // Any field change re-evaluates whether Salvar has something new to save.
    for (QLineEdit *c : {operador_, produtoPf_, produtoPj_})
        connect(c, &QLineEdit::textChanged, this, [this] { atualizarSalvar(); });
    connect(ambiente_, &QComboBox::currentIndexChanged, this, [this] { atualizarSalvar(); });
    // Only the operator affects the listing button, which needs a non-empty operator.
    connect(operador_, &QLineEdit::textChanged, this, [this] { atualizarVerProdutos(); });
}

void Configuracao::carregar()
{
    // With no ler callback the panel shows an empty Config, whose environment is production.
    const ConsultaCredito::Config config = armazem_.ler ? armazem_.ler() : ConsultaCredito::Config();
    operador_->setText(config.operador);
    produtoPf_->setText(config.produtoPf);
    produtoPj_->setText(config.produtoPj);
    const int indice = ambiente_->findData(config.ambiente);
    // A stored environment that matches no item falls back to the first one, production.
    ambiente_->setCurrentIndex(indice < 0 ? 0 : indice);
    salvo_ = juntar(config);
    travar(true);
}

void Configuracao::travar(bool travado)
{
    // The read-only state of operador_ is the lock flag that atualizarSalvar, usarProduto and
    // atualizarVerProdutos read.
    for (QLineEdit *c : {operador_, produtoPf_, produtoPj_}) {
        c->setReadOnly(travado);
        c->setEnabled(!travado);
    }
    ambiente_->setEnabled(!travado);
    atualizarVerProdutos();
    alterar_->setVisible(travado);
    // Alterar is usable when the host gives no podeAlterar or when it returns true.
    alterar_->setEnabled(!armazem_.podeAlterar || armazem_.podeAlterar());
    cancelar_->setVisible(!travado);
    // Salvar stays visible in both states; atualizarSalvar keeps it disabled while locked.
    salvar_->setVisible(true);
    atualizarSalvar();
}

void Configuracao::atualizarSalvar()
{
    // Enabled only while unlocked and differing from salvo_; typing a character and erasing it
    // again disables it again.
    salvar_->setEnabled(!operador_->isReadOnly() && juntar(daTela()) != salvo_);
}

void Configuracao::salvar()
{
    const ConsultaCredito::Config config = daTela();
    // Production needs the operator and both products, while training may be saved with blanks.
    if (producao(config.ambiente)
        && (config.operador.isEmpty() || config.produtoPf.isEmpty() || config.produtoPj.isEmpty())) {
        caixa(this, QMessageBox::Warning, QStringLiteral("Consulta de crédito"),
              QStringLiteral("Para usar a produção, preencha o código do operador e os dois produtos."));
        return;
    }
    // The host's callback may do anything, including taking the panel down with its screen.
    QPointer<Configuracao> eu(this);
    QString erro;
    // A missing salvar callback counts as a failure, with an empty erro.
    const bool ok = armazem_.salvar && armazem_.salvar(config, &erro);
    // The panel was deleted during the callback, so no member may be touched.
    if (!eu)
        return;
    if (!ok) {
        caixa(this, QMessageBox::Critical, QStringLiteral("Consulta de crédito"),
              QStringLiteral("Não foi possível salvar:\n") + erro);
        return;
    }
    // Reloading makes salvo_ match what the host now keeps and relocks the panel.
    carregar();
}

void Configuracao::verProdutos()
{
    // Only one listing at a time; the flag stays set until concluirListagem.
    if (perguntando_)
        return;
    ConsultaCredito::Config config;
    config.operador = operador_->text().trimmed();
    config.ambiente = ambiente_->currentData().toString();
    // The button is already disabled for an empty operator; this covers direct calls.
    if (config.operador.isEmpty())
        return;

    QPointer<Configuracao> eu(this);
    QPointer<QInputDialog> pergunta = new QInputDialog(this);
    pergunta->setObjectName(QStringLiteral("senhaProdutos"));
    pergunta->setInputMode(QInputDialog::TextInput);
    pergunta->setWindowTitle(QStringLiteral("Produtos liberados"));
    pergunta->setLabelText(
        QStringLiteral("Senha de WebService do operador %1 (não fica gravada):").arg(config.operador));
    pergunta->setTextEchoMode(QLineEdit::Password);
    const bool aceita = pergunta->exec() == QDialog::Accepted;
    // The text is read only when the dialog was accepted and still exists.
    QString digitada = (aceita && pergunta) ? pergunta->textValue() : QString();
    if (pergunta) {
        // Drops the dialog's own copy early; Qt gives no way to zero-fill it.
        pergunta->setTextValue(QString());
        delete pergunta.data();
    }
    // The panel went away during exec(), so the typed password is dropped.
    if (!eu) {
        digitada.clear();
        return;
    }
    if (digitada.isEmpty())
        return;
    // Passed by reference; listarProdutos wipes and empties it before returning.
    QByteArray senha = digitada.toUtf8();
    digitada.clear();

    // While busy the button shows progress and atualizarVerProdutos keeps it disabled.
    perguntando_ = true;
    produtos_->setText(QStringLiteral("Perguntando ao SPC..."));
    atualizarVerProdutos();

    // A child of the panel: if the panel dies first the manager goes with it and the guard turns
    // null, otherwise the callback schedules its deletion.
    QPointer<QNetworkAccessManager> rede = new QNetworkAccessManager(this);
    ConsultaCredito::listarProdutos(
        rede, config, senha,
        [eu, rede, config](const QList<ConsultaCredito::Produto> &produtos, const QString &erro) {
            if (rede)
                rede->deleteLater();
            if (!eu)
                return;
            // Shown from the event loop, not from inside the reply's own notification.
            QTimer::singleShot(0, eu.data(), [eu, config, produtos, erro] {
                if (eu)
                    eu->concluirListagem(config, produtos, erro);
            });
        });
}

void Configuracao::concluirListagem(const ConsultaCredito::Config &tentada,
                                    const QList<ConsultaCredito::Produto> &produtos, const QString &erro)
{
    // The busy state ends first, so the button comes back on failure and on success alike.
    perguntando_ = false;
    produtos_->setText(textoVerProdutos());
    atualizarVerProdutos();
    if (!erro.isEmpty()) {
        // The operator and environment that were tried, even if the fields changed meanwhile.
        caixa(this, QMessageBox::Warning, QStringLiteral("Produtos liberados"),
              erro + QStringLiteral("\n\nTentativa com o operador %1, no ambiente %2.")
                         .arg(tentada.operador, ambienteDaFalha(tentada.ambiente)));
        return;
    }
    QPointer<Configuracao> eu(this);
    // Builds one callback per field through a pointer to member; the field is read only at pick
    // time, and the pick is skipped once the panel is gone.
    auto usarEm = [eu](QLineEdit *Configuracao::*destino) {
        return [eu, destino](const QString &codigo) {
            if (eu)
                eu->usarProduto(eu->*destino, codigo);
        };
    };
    // Picking is allowed by the same rule as the Alterar button.
    escolherProdutos(this, produtos, !armazem_.podeAlterar || armazem_.podeAlterar(),
                     usarEm(&Configuracao::produtoPf_), usarEm(&Configuracao::produtoPj_));
}

void Configuracao::usarProduto(QLineEdit *destino, const QString &codigo)
{
    // A pick on a locked panel unlocks it so the change can be saved; the setText below then
    // re-enables Salvar through textChanged.
    if (operador_->isReadOnly())
        travar(false);
    destino->setText(codigo);
}

void Configuracao::atualizarVerProdutos()
{
    // Enabled only when no listing is pending, the panel is unlocked and the trimmed operator is
    // not empty.
    produtos_->setEnabled(!perguntando_ && !operador_->isReadOnly() && !operador_->text().trimmed().isEmpty());
}

// The texts are trimmed and the environment is the item's stored key, the same shape that juntar
// compares with salvo_.
ConsultaCredito::Config Configuracao::daTela() const
{
    ConsultaCredito::Config config;
    config.operador = operador_->text().trimmed();
    config.produtoPf = produtoPf_->text().trimmed();
    config.produtoPj = produtoPj_->text().trimmed();
    config.ambiente = ambiente_->currentData().toString();
    return config;
}

} // namespace ConsultaCreditoTelas
