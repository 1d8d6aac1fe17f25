/*
 * Runs the "Meu cadastro" screen: a form with name, e-mail, city and state, the terms check box,
 * and buttons to register, alter, cancel and confirm the e-mail. The constructor builds the
 * widgets, connects every change of the form to atualizarBotoes, and ends with carregar. carregar
 * fills the form from the stored record and, from the registration state, chooses what is shown
 * and whether travar locks the form. travar sets editavel_ and recomputes the buttons, so every
 * path that changes the form or the lock ends in atualizarBotoes, which hands the view's flags to
 * MeuCadastroRegras::botoes.
 */
#include "cadastro/meu_cadastro_view.h"

#include "base/enderecos.h"
#include "cadastro/api_http.h"
#include "cadastro/meu_cadastro_regras.h"
#include "disposicao.h"
#include "kit_tela.h"
#include "titulo_tela.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSpacerItem>

using MeuCadastroRegras::Situacao;
using namespace KitTela;
using namespace KitTela::Disposicao;

MeuCadastroView::MeuCadastroView(QWidget *parent) : QWidget(parent)
{
    // Parented to the view, so Qt deletes it with the screen.
    rede_ = new QNetworkAccessManager(this);
    auto *titulo = TituloTela::criar(QStringLiteral("Meu cadastro"), this);
    auto *introducao = rotulo(QStringLiteral("O cadastro é <b>opcional e gratuito</b>: o Tarvela funciona sem ele. "
                                             "Com o cadastro, você pode ligar o <b>login com senha</b> (com o "
                                             "\"Esqueci minha senha\" pelo e-mail) e recebe as novidades da Brivel. "
                                             "Só pedimos o nome, o e-mail e a cidade. As consultas ao SPC continuam "
                                             "só no seu computador."),
                              this, QStringLiteral("introducao"));
    situacao_ = rotulo(QString(), this, QStringLiteral("situacao"));
    // The notice's text is fixed here; carregar only shows or hides it, and PlainText keeps its
    // text from being read as markup.
    tokenSemCofre_ = rotulo(MeuCadastroRegras::avisoTokenSemCofre(), this, QStringLiteral("avisoTokenSemCofre"),
                            Qt::PlainText);
    tokenSemCofre_->setStyleSheet(QStringLiteral("QLabel { background: rgba(230, 170, 0, 0.14); border: 1px solid "
                                                 "rgba(230, 170, 0, 0.5); border-radius: 4px; padding: 6px; }"));
    // criarFicha and criarLinhaDeEdicao create nome_, email_, cidade_, uf_, editar_ and cancelar_,
    // so both must run before the connects below use those pointers.
    const No ficha = criarFicha();
    aceite_ = new QCheckBox(QStringLiteral("Li e aceito os termos de uso e a política de privacidade"), this);
    aceite_->setObjectName(QStringLiteral("aceite"));
    const No edicao = criarLinhaDeEdicao();
    cadastrar_ = botao(QStringLiteral("Fazer o cadastro..."), QStringLiteral("cadastrar"), this, LarguraPeloTexto,
                       QStringLiteral("Mostra o resumo e manda o cadastro ao servidor do Tarvela"));
    confirmarEmail_ = botao(QStringLiteral("Confirmar o e-mail..."), QStringLiteral("confirmarEmail"), this,
                            LarguraPeloTexto);

    // The column's order is the order on screen: the edit row sits under the check box, and the
    // stretches around the last row center its two buttons.
    Coluna{titulo,
           introducao,
           situacao_,
           tokenSemCofre_,
           espaco(6),
           ficha,
           aceite_,
           edicao,
           Linha{esticar(), cadastrar_, confirmarEmail_, esticar()},
           esticar()}
        .aplicarEm(this);

    // Each keystroke, state pick or tick recomputes which buttons are enabled, so the buttons
    // follow the form as the user types.
    for (QLineEdit *c : {nome_, email_, cidade_})
        connect(c, &QLineEdit::textChanged, this, &MeuCadastroView::atualizarBotoes);
    connect(uf_, &QComboBox::currentIndexChanged, this, &MeuCadastroView::atualizarBotoes);
    connect(aceite_, &QCheckBox::toggled, this, &MeuCadastroView::atualizarBotoes);
    connect(cadastrar_, &QPushButton::clicked, this, &MeuCadastroView::cadastrar);
    connect(editar_, &QPushButton::clicked, this, &MeuCadastroView::editar);
    // Cancel reloads: carregar overwrites the fields with the stored record and locks the form
    // again when a registration exists.
    connect(cancelar_, &QPushButton::clicked, this, &MeuCadastroView::carregar);
    connect(confirmarEmail_, &QPushButton::clicked, this, &MeuCadastroView::confirmarEmail);

    // Runs after every connect, so the textChanged signals from filling the fields already reach
    // atualizarBotoes; travar at its end recomputes the buttons once more with the final lock.
    carregar();
}

No MeuCadastroView::criarFicha()
{
    nome_ = campo(QStringLiteral("nome"), this, 420, QStringLiteral("o seu nome ou o da empresa"), 120);
    email_ = campo(QStringLiteral("email"), this, 420,
                   QStringLiteral("recebe a confirmação e o código do \"Esqueci minha senha\""), 120);
    cidade_ = campo(QStringLiteral("cidade"), this, 300, QString(), 60);
    uf_ = new QComboBox(this);
    uf_->setObjectName(QStringLiteral("uf"));
    // As wide as its longest entry, not the whole screen.
    uf_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The first entry's data is an empty string, so ficha() reads back an empty uf for "(não
    // informar)".
    uf_->addItem(QStringLiteral("(não informar)"), QString());
    for (const QString &uf : MeuCadastroRegras::ufs())
        uf_->addItem(uf, uf);
    return Formulario{{QStringLiteral("Nome:"), nome_},
                      {QStringLiteral("E-mail:"), email_},
                      {QStringLiteral("Cidade:"), cidade_},
                      {QStringLiteral("UF (opcional):"), uf_}};
}

No MeuCadastroView::criarLinhaDeEdicao()
{
    editar_ = botao(QStringLiteral("Alterar"), QStringLiteral("alterar"), this, LarguraPeloTexto | ForaDoEnter);
    cancelar_ = botao(QStringLiteral("Cancelar"), QStringLiteral("cancelar"), this, LarguraPeloTexto | ForaDoEnter);
    auto *termos = link(QStringLiteral("Termos de uso"), QStringLiteral("termos"), Enderecos::termos, this);
    auto *privacidade =
        link(QStringLiteral("Política de privacidade"), QStringLiteral("privacidade"), Enderecos::privacidade, this);
    // Resized by travar: without the edit buttons the links start at the margin.
    antesDosLinks_ = new QSpacerItem(40, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    return Linha{editar_, cancelar_, antesDosLinks_, termos, privacidade, esticar()}.margens(0);
}

void MeuCadastroView::carregar()
{
    const Ativacao::Cadastro guardado = Ativacao::cadastro();
    nome_->setText(guardado.nome);
    email_->setText(guardado.email);
    cidade_->setText(guardado.cidade);
    // A stored state that is not in the list makes findData return -1, and the combo falls back to
    // index 0 instead of showing no selection.
    const int uf = uf_->findData(guardado.uf);
    uf_->setCurrentIndex(uf < 0 ? 0 : uf);

    const Situacao situacao = MeuCadastroRegras::situacaoAtual();
    situacao_->setText(MeuCadastroRegras::textoSituacao(situacao));
    situacao_->setStyleSheet(MeuCadastroRegras::estiloSituacao(situacao));
    tokenSemCofre_->setVisible(ApiHttp::tokenForaDoCofre());
    // The check box and the register button serve only a first registration; the e-mail button
    // appears only while the confirmation is pending.
    aceite_->setVisible(situacao == Situacao::SemCadastro);
    cadastrar_->setVisible(situacao == Situacao::SemCadastro);
    confirmarEmail_->setVisible(situacao == Situacao::EmailPendente);
    // Any registered state opens locked; the user must press Alterar before the fields accept
    // changes.
    travar(situacao != Situacao::SemCadastro);
}

void MeuCadastroView::travar(bool travado)
{
    for (QLineEdit *c : {nome_, email_, cidade_}) {
        c->setReadOnly(travado);
        c->setEnabled(!travado);
    }
    uf_->setEnabled(!travado);
    // atualizarBotoes and editar read this flag to know whether the form is open for changes.
    editavel_ = !travado;
    const bool ativado = Ativacao::ativado();
    // Follows the activation, not the lock: with no registration there is nothing to alter, so
    // Alterar and Cancelar stay hidden even while the form is open.
    editar_->setVisible(ativado);
    cancelar_->setVisible(ativado);
    // Without the edit buttons the links start at the margin, under the check box.
    antesDosLinks_->changeSize(ativado ? 40 : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // changeSize alone does not relayout; invalidating makes the row use the spacer's new width at
    // once.
    layout()->invalidate();
    atualizarBotoes();
}

void MeuCadastroView::atualizarBotoes()
{
    // `completo` is true when faltaParaCadastrar finds nothing missing in the trimmed form;
    // ocupado_ is passed through unchanged.
    const MeuCadastroRegras::Botoes b = MeuCadastroRegras::botoes(
        ocupado_, editavel_, fichaMudou(), Ativacao::faltaParaCadastrar(ficha()).isEmpty(), aceite_->isChecked());
    cadastrar_->setEnabled(b.cadastrar);
    // The rules decide Alterar's text, so the same button can read differently while the form is
    // open.
    editar_->setText(b.textoEditar);
    editar_->setEnabled(b.editar);
    cancelar_->setEnabled(b.cancelar);
}

bool MeuCadastroView::fichaMudou() const
{
    // Compares the trimmed form with the record read from storage now, not with a copy kept by the
    // view.
    return MeuCadastroRegras::fichaMudou(ficha(), Ativacao::cadastro());
}

Ativacao::Cadastro MeuCadastroView::ficha() const
{
    Ativacao::Cadastro c;
    // Trimmed, so spaces around a value count neither as a change nor as content.
    c.nome = nome_->text().trimmed();
    c.email = email_->text().trimmed();
    c.cidade = cidade_->text().trimmed();
    // The combo's data, not its text, so "(não informar)" gives an empty uf.
    c.uf = uf_->currentData().toString();
    return c;
}

void MeuCadastroView::editar()
{
    // The first press unlocks the form; with it open, a press saves only when the form differs
    // from the stored record, and otherwise does nothing.
    if (!editavel_)
        travar(false);
    else if (fichaMudou())
        salvar();
}
