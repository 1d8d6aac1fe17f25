#include "spc_configuracao.h"
#include "spc_escolha_produtos.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace ConsultaCreditoTelas {

namespace {

const char *const kVerde = "#2f9e44";
const char *const kProducao = "producao";
const char *const kTreinamento = "treinamento";

QString textoVerProdutos()
{
    return QStringLiteral("Ver os produtos liberados...");
}

QString juntar(const ConsultaCredito::Config &config)
{
    return QStringList{config.operador, config.produtoPf, config.produtoPj, config.ambiente}.join(QLatin1Char('|'));
}

bool producao(const QString &ambiente)
{
    return ambiente == QLatin1String(kProducao);
}

QString ambienteDaFalha(const QString &ambiente)
{
    return producao(ambiente) ? QStringLiteral("Produção")
                              : QStringLiteral("Treinamento (o operador de produção não funciona aqui)");
}

QLineEdit *campo(QWidget *pai, const char *nome, int larguraMaxima, const QString &padrao, const QString &dica)
{
    auto *c = new QLineEdit(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->setMaximumWidth(larguraMaxima);
    c->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), c));
    c->setToolTip(dica);
    return c;
}

// On the heap and guarded: the panel may go away while the box is open, taking the box along.
void caixa(QWidget *pai, QMessageBox::Icon icone, const QString &titulo, const QString &texto)
{
    QPointer<QMessageBox> mb = new QMessageBox(icone, titulo, texto, QMessageBox::Ok, pai);
    mb->exec();
    delete mb.data();
}

} // namespace

Configuracao::Configuracao(const Armazem &armazem, const QString &introducao, QWidget *parent)
    : QWidget(parent), m_armazem(armazem)
{
    auto *layout = new QVBoxLayout(this);

    auto *intro = new QLabel(introducao, this);
    intro->setObjectName(QStringLiteral("introducao"));
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *aviso = new QLabel(QStringLiteral("🔒 A senha de WebService é pedida a cada consulta e <b>nunca fica "
                                            "gravada</b>. O resultado não vai ao servidor da Brivel."),
                             this);
    aviso->setObjectName(QStringLiteral("avisoSenha"));
    aviso->setTextFormat(Qt::RichText);
    aviso->setWordWrap(true);
    aviso->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    aviso->setStyleSheet(
        QStringLiteral("border: 1px solid %1; border-radius: 4px; padding: 6px;").arg(QLatin1String(kVerde)));
    layout->addWidget(aviso);

    auto *form = new QFormLayout;
    m_operador = campo(this, "operador", 200, QStringLiteral("[0-9A-Za-z]{0,30}"),
                       QStringLiteral("O código do operador que a CDL liberou (só números, em geral)"));
    m_produtoPf = campo(this, "produtoPf", 100, QStringLiteral("[0-9]{0,6}"),
                        QStringLiteral("O código do produto do SPC para consultar CPF, o que a CDL liberou (no "
                                       "treinamento, 325 funciona)"));
    m_produtoPf->setPlaceholderText(QStringLiteral("ex.: 325"));
    m_produtoPj = campo(this, "produtoPj", 100, QStringLiteral("[0-9]{0,6}"),
                        QStringLiteral("O código do produto do SPC para consultar CNPJ (pode ser o mesmo do CPF)"));
    m_produtoPj->setPlaceholderText(QStringLiteral("ex.: 325"));
    m_ambiente = new QComboBox(this);
    m_ambiente->setObjectName(QStringLiteral("ambiente"));
    for (const char *chave : {kProducao, kTreinamento}) {
        const QString valor = QString::fromLatin1(chave);
        m_ambiente->addItem(ConsultaCredito::nomeDoAmbiente(valor), valor);
    }
    // As wide as its longest item, like the fields above it, rather than across the whole panel.
    m_ambiente->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_ambiente->setToolTip(
        QStringLiteral("Treinamento: o ambiente de teste do SPC (o operador de teste é outro, pedido à CDL)"));
    form->addRow(QStringLiteral("Código do operador:"), m_operador);
    form->addRow(QStringLiteral("Produto para CPF:"), m_produtoPf);
    form->addRow(QStringLiteral("Produto para CNPJ:"), m_produtoPj);
    form->addRow(QStringLiteral("Ambiente:"), m_ambiente);
    layout->addLayout(form);

    auto *linhaProdutos = new QHBoxLayout;
    m_produtos = new QPushButton(textoVerProdutos(), this);
    m_produtos->setObjectName(QStringLiteral("verProdutos"));
    m_produtos->setToolTip(QStringLiteral("Pergunta ao SPC quais produtos este operador pode usar (não é cobrado; o "
                                          "SPC só responde no ambiente de produção) e deixa escolher o de CPF e o "
                                          "de CNPJ"));
    auto *dica = new QLabel(QStringLiteral("usa o operador e o ambiente escolhidos acima"), this);
    dica->setObjectName(QStringLiteral("dicaProdutos"));
    dica->setEnabled(false);
    // Wraps rather than widen the panel past the page with large letters.
    dica->setWordWrap(true);
    linhaProdutos->addWidget(m_produtos);
    linhaProdutos->addWidget(dica, 1);
    layout->addLayout(linhaProdutos);

    auto *linhaBotoes = new QHBoxLayout;
    m_alterar = new QPushButton(QStringLiteral("Alterar"), this);
    m_alterar->setObjectName(QStringLiteral("alterar"));
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelar->setObjectName(QStringLiteral("cancelar"));
    m_salvar = new QPushButton(QStringLiteral("Salvar"), this);
    m_salvar->setObjectName(QStringLiteral("salvar"));
    linhaBotoes->addWidget(m_alterar);
    linhaBotoes->addWidget(m_cancelar);
    linhaBotoes->addWidget(m_salvar);
    linhaBotoes->addStretch(1);
    layout->addLayout(linhaBotoes);

    connect(m_produtos, &QPushButton::clicked, this, [this] { verProdutos(); });
    connect(m_alterar, &QPushButton::clicked, this, [this] {
        travar(false);
        m_operador->setFocus();
    });
    connect(m_cancelar, &QPushButton::clicked, this, [this] { carregar(); });
    connect(m_salvar, &QPushButton::clicked, this, [this] { salvar(); });
    for (QLineEdit *c : {m_operador, m_produtoPf, m_produtoPj})
        connect(c, &QLineEdit::textChanged, this, [this] { atualizarSalvar(); });
    connect(m_ambiente, &QComboBox::currentIndexChanged, this, [this] { atualizarSalvar(); });
    connect(m_operador, &QLineEdit::textChanged, this, [this] { atualizarVerProdutos(); });

    carregar();
}

void Configuracao::carregar()
{
    const ConsultaCredito::Config config = m_armazem.ler ? m_armazem.ler() : ConsultaCredito::Config();
    m_operador->setText(config.operador);
    m_produtoPf->setText(config.produtoPf);
    m_produtoPj->setText(config.produtoPj);
    const int indice = m_ambiente->findData(config.ambiente);
    m_ambiente->setCurrentIndex(indice < 0 ? 0 : indice);
    m_salvo = juntar(config);
    travar(true);
}

void Configuracao::travar(bool travado)
{
    for (QLineEdit *c : {m_operador, m_produtoPf, m_produtoPj}) {
        c->setReadOnly(travado);
        c->setEnabled(!travado);
    }
    m_ambiente->setEnabled(!travado);
    atualizarVerProdutos();
    m_alterar->setVisible(travado);
    m_alterar->setEnabled(!m_armazem.podeAlterar || m_armazem.podeAlterar());
    m_cancelar->setVisible(!travado);
    m_salvar->setVisible(true);
    atualizarSalvar();
}

void Configuracao::atualizarSalvar()
{
    m_salvar->setEnabled(!m_operador->isReadOnly() && juntar(daTela()) != m_salvo);
}

void Configuracao::salvar()
{
    const ConsultaCredito::Config config = daTela();
    if (producao(config.ambiente)
        && (config.operador.isEmpty() || config.produtoPf.isEmpty() || config.produtoPj.isEmpty())) {
        caixa(this, QMessageBox::Warning, QStringLiteral("Consulta de crédito"),
              QStringLiteral("Para usar a produção, preencha o código do operador e os dois produtos."));
        return;
    }
    // The host's callback may do anything, including taking the panel down with its screen.
    QPointer<Configuracao> eu(this);
    QString erro;
    const bool ok = m_armazem.salvar && m_armazem.salvar(config, &erro);
    if (!eu)
        return;
    if (!ok) {
        caixa(this, QMessageBox::Critical, QStringLiteral("Consulta de crédito"),
              QStringLiteral("Não foi possível salvar:\n") + erro);
        return;
    }
    carregar();
}

void Configuracao::verProdutos()
{
    if (m_perguntando)
        return;
    ConsultaCredito::Config config;
    config.operador = m_operador->text().trimmed();
    config.ambiente = m_ambiente->currentData().toString();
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
    QString digitada = (aceita && pergunta) ? pergunta->textValue() : QString();
    if (pergunta) {
        // Drops the dialog's own copy early; Qt gives no way to zero-fill it.
        pergunta->setTextValue(QString());
        delete pergunta.data();
    }
    if (!eu) {
        digitada.clear();
        return;
    }
    if (digitada.isEmpty())
        return;
    QByteArray senha = digitada.toUtf8();
    digitada.clear();

    m_perguntando = true;
    m_produtos->setText(QStringLiteral("Perguntando ao SPC..."));
    atualizarVerProdutos();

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
    m_perguntando = false;
    m_produtos->setText(textoVerProdutos());
    atualizarVerProdutos();
    if (!erro.isEmpty()) {
        // The operator and environment that were tried, even if the fields changed meanwhile.
        caixa(this, QMessageBox::Warning, QStringLiteral("Produtos liberados"),
              erro + QStringLiteral("\n\nTentativa com o operador %1, no ambiente %2.")
                         .arg(tentada.operador, ambienteDaFalha(tentada.ambiente)));
        return;
    }
    QPointer<Configuracao> eu(this);
    auto usarEm = [eu](QLineEdit *Configuracao::*destino) {
        return [eu, destino](const QString &codigo) {
            if (eu)
                eu->usarProduto(eu->*destino, codigo);
        };
    };
    escolherProdutos(this, produtos, !m_armazem.podeAlterar || m_armazem.podeAlterar(),
                     usarEm(&Configuracao::m_produtoPf), usarEm(&Configuracao::m_produtoPj));
}

void Configuracao::usarProduto(QLineEdit *destino, const QString &codigo)
{
    if (m_operador->isReadOnly())
        travar(false);
    destino->setText(codigo);
}

void Configuracao::atualizarVerProdutos()
{
    m_produtos->setEnabled(!m_perguntando && !m_operador->isReadOnly() && !m_operador->text().trimmed().isEmpty());
}

ConsultaCredito::Config Configuracao::daTela() const
{
    ConsultaCredito::Config config;
    config.operador = m_operador->text().trimmed();
    config.produtoPf = m_produtoPf->text().trimmed();
    config.produtoPj = m_produtoPj->text().trimmed();
    config.ambiente = m_ambiente->currentData().toString();
    return config;
}

} // namespace ConsultaCreditoTelas
