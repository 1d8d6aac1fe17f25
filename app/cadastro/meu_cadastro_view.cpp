#include "cadastro/meu_cadastro_view.h"

#include "base/enderecos.h"
#include "cadastro/api_http.h"
#include "tela/largura_botao.h"
#include "cadastro/meu_cadastro_regras.h"
#include "tela/titulo_tela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

using MeuCadastroRegras::Situacao;

namespace {

QLineEdit *campo(const QString &nome, int limite, int largura, const QString &dica, QWidget *pai)
{
    auto *c = new QLineEdit(pai);
    c->setObjectName(nome);
    c->setMaxLength(limite);
    c->setMaximumWidth(largura);
    c->setPlaceholderText(dica);
    return c;
}

QPushButton *botao(const QString &texto, const QString &nome, QWidget *pai)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    LarguraBotao::aplicar(b);
    return b;
}

QPushButton *link(const QString &texto, const QString &nome, const QString &endereco, QWidget *pai)
{
    auto *b = botao(texto, nome, pai);
    b->setToolTip(endereco);
    QObject::connect(b, &QPushButton::clicked, pai, [endereco] { QDesktopServices::openUrl(QUrl(endereco)); });
    return b;
}

} // namespace

MeuCadastroView::MeuCadastroView(QWidget *parent) : QWidget(parent)
{
    rede_ = new QNetworkAccessManager(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(criarTituloDeTela(QStringLiteral("Meu cadastro"), this));

    auto *intro = new QLabel(this);
    intro->setObjectName(QStringLiteral("introducao"));
    intro->setTextFormat(Qt::RichText);
    intro->setWordWrap(true);
    intro->setText(QStringLiteral(
        "O cadastro é <b>opcional e gratuito</b>: o Tarvela funciona sem ele. Com o cadastro, você pode ligar o "
        "<b>login com senha</b> (com o \"Esqueci minha senha\" pelo e-mail) e recebe as novidades da Brivel. Só pedimos "
        "o nome, o e-mail e a cidade. As consultas ao SPC continuam só no seu computador."));
    layout->addWidget(intro);
    situacao_ = new QLabel(this);
    situacao_->setObjectName(QStringLiteral("situacao"));
    situacao_->setTextFormat(Qt::RichText);
    situacao_->setWordWrap(true);
    layout->addWidget(situacao_);
    tokenSemCofre_ = new QLabel(MeuCadastroRegras::avisoTokenSemCofre(), this);
    tokenSemCofre_->setObjectName(QStringLiteral("avisoTokenSemCofre"));
    tokenSemCofre_->setTextFormat(Qt::PlainText);
    tokenSemCofre_->setWordWrap(true);
    tokenSemCofre_->setStyleSheet(QStringLiteral("QLabel { background: rgba(230, 170, 0, 0.14); border: 1px solid "
                                                 "rgba(230, 170, 0, 0.5); border-radius: 4px; padding: 6px; }"));
    layout->addWidget(tokenSemCofre_);
    layout->addSpacing(6);

    auto *formulario = new QFormLayout;
    nome_ = campo(QStringLiteral("nome"), 120, 420, QStringLiteral("o seu nome ou o da empresa"), this);
    email_ = campo(QStringLiteral("email"), 120, 420,
                   QStringLiteral("recebe a confirmação e o código do \"Esqueci minha senha\""), this);
    cidade_ = campo(QStringLiteral("cidade"), 60, 300, QString(), this);
    uf_ = new QComboBox(this);
    uf_->setObjectName(QStringLiteral("uf"));
    // As wide as its longest entry, not the whole screen.
    uf_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    uf_->addItem(QStringLiteral("(não informar)"), QString());
    for (const QString &uf : MeuCadastroRegras::ufs())
        uf_->addItem(uf, uf);
    formulario->addRow(QStringLiteral("Nome:"), nome_);
    formulario->addRow(QStringLiteral("E-mail:"), email_);
    formulario->addRow(QStringLiteral("Cidade:"), cidade_);
    formulario->addRow(QStringLiteral("UF (opcional):"), uf_);
    layout->addLayout(formulario);

    aceite_ = new QCheckBox(QStringLiteral("Li e aceito os termos de uso e a política de privacidade"), this);
    aceite_->setObjectName(QStringLiteral("aceite"));
    layout->addWidget(aceite_);

    auto *linhaEdicao = new QHBoxLayout;
    linhaEdicao->setContentsMargins(0, 0, 0, 0);
    editar_ = botao(QStringLiteral("Alterar"), QStringLiteral("alterar"), this);
    cancelar_ = botao(QStringLiteral("Cancelar"), QStringLiteral("cancelar"), this);
    auto *termos = link(QStringLiteral("Termos de uso"), QStringLiteral("termos"), Enderecos::termos, this);
    auto *privacidade =
        link(QStringLiteral("Política de privacidade"), QStringLiteral("privacidade"), Enderecos::privacidade, this);
    for (QPushButton *b : {editar_, cancelar_, termos, privacidade}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    linhaEdicao->addWidget(editar_);
    linhaEdicao->addWidget(cancelar_);
    antesDosLinks_ = new QSpacerItem(40, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    linhaEdicao->addSpacerItem(antesDosLinks_);
    linhaEdicao->addWidget(termos);
    linhaEdicao->addWidget(privacidade);
    linhaEdicao->addStretch();
    layout->addLayout(linhaEdicao);

    auto *linhaCadastro = new QHBoxLayout;
    cadastrar_ = botao(QStringLiteral("Fazer o cadastro..."), QStringLiteral("cadastrar"), this);
    cadastrar_->setToolTip(QStringLiteral("Mostra o resumo e manda o cadastro ao servidor do Tarvela"));
    confirmarEmail_ = botao(QStringLiteral("Confirmar o e-mail..."), QStringLiteral("confirmarEmail"), this);
    linhaCadastro->addStretch();
    linhaCadastro->addWidget(cadastrar_);
    linhaCadastro->addWidget(confirmarEmail_);
    linhaCadastro->addStretch();
    layout->addLayout(linhaCadastro);
    layout->addStretch();

    for (QLineEdit *c : {nome_, email_, cidade_})
        connect(c, &QLineEdit::textChanged, this, &MeuCadastroView::atualizarBotoes);
    connect(uf_, &QComboBox::currentIndexChanged, this, &MeuCadastroView::atualizarBotoes);
    connect(aceite_, &QCheckBox::toggled, this, &MeuCadastroView::atualizarBotoes);
    connect(cadastrar_, &QPushButton::clicked, this, &MeuCadastroView::cadastrar);
    connect(editar_, &QPushButton::clicked, this, &MeuCadastroView::editar);
    connect(cancelar_, &QPushButton::clicked, this, &MeuCadastroView::carregar);
    connect(confirmarEmail_, &QPushButton::clicked, this, &MeuCadastroView::confirmarEmail);

    carregar();
}

void MeuCadastroView::carregar()
{
    const Ativacao::Cadastro guardado = Ativacao::cadastro();
    nome_->setText(guardado.nome);
    email_->setText(guardado.email);
    cidade_->setText(guardado.cidade);
    const int uf = uf_->findData(guardado.uf);
    uf_->setCurrentIndex(uf < 0 ? 0 : uf);

    const Situacao situacao = MeuCadastroRegras::situacaoAtual();
    situacao_->setText(MeuCadastroRegras::textoSituacao(situacao));
    situacao_->setStyleSheet(MeuCadastroRegras::estiloSituacao(situacao));
    tokenSemCofre_->setVisible(ApiHttp::tokenForaDoCofre());
    aceite_->setVisible(situacao == Situacao::SemCadastro);
    cadastrar_->setVisible(situacao == Situacao::SemCadastro);
    confirmarEmail_->setVisible(situacao == Situacao::EmailPendente);
    travar(situacao != Situacao::SemCadastro);
}

void MeuCadastroView::travar(bool travado)
{
    for (QLineEdit *c : {nome_, email_, cidade_}) {
        c->setReadOnly(travado);
        c->setEnabled(!travado);
    }
    uf_->setEnabled(!travado);
    editavel_ = !travado;
    const bool ativado = Ativacao::ativado();
    editar_->setVisible(ativado);
    cancelar_->setVisible(ativado);
    // Without the edit buttons the links start at the margin, under the check box.
    antesDosLinks_->changeSize(ativado ? 40 : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout()->invalidate();
    atualizarBotoes();
}

void MeuCadastroView::atualizarBotoes()
{
    const MeuCadastroRegras::Botoes b = MeuCadastroRegras::botoes(
        ocupado_, editavel_, fichaMudou(), Ativacao::faltaParaCadastrar(ficha()).isEmpty(), aceite_->isChecked());
    cadastrar_->setEnabled(b.cadastrar);
    editar_->setText(b.textoEditar);
    editar_->setEnabled(b.editar);
    cancelar_->setEnabled(b.cancelar);
}

bool MeuCadastroView::fichaMudou() const
{
    return MeuCadastroRegras::fichaMudou(ficha(), Ativacao::cadastro());
}

Ativacao::Cadastro MeuCadastroView::ficha() const
{
    Ativacao::Cadastro c;
    c.nome = nome_->text().trimmed();
    c.email = email_->text().trimmed();
    c.cidade = cidade_->text().trimmed();
    c.uf = uf_->currentData().toString();
    return c;
}

void MeuCadastroView::editar()
{
    if (!editavel_)
        travar(false);
    else if (fichaMudou())
        salvar();
}
