/*
 * A status-bar button that stays hidden until the VersaoNova checker emits disponivel, then shows
 * the new version and asks on click whether to update. Two timers call verificar: one fires once
 * after primeiraVerificacaoMs, the other repeats every intervaloMs. Its text colour follows the
 * parent's window-text colour. That colour is tracked through an event filter on the parent and
 * through the button's own change events, and the style sheet is rewritten only when the colour
 * name changes.
 */
#include "botao_versao_nova.h"

#include "versao_regras.h"
#include "versao_tempos.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

namespace BrivelVersao {

BotaoVersaoNova::BotaoVersaoNova(QNetworkAccessManager *rede, const Programa &programa,
                                 std::function<bool()> podeFechar, QWidget *parent)
    : QPushButton(parent), programa_(programa), podeFechar_(std::move(podeFechar))
{
    setObjectName(QStringLiteral("versaoNova"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // The constructor's parent arrives without a change event.
    seguirPai(parentWidget());
    ajustarCor();
    hide();

    // Before any check: a new updater left by the last update goes in first.
    trocarInstaladorSeHouverNovo();

    // The checker is a child of the button, so it is destroyed with it.
    verificador_ = new VersaoNova(rede, programa_, this);
    connect(verificador_, &VersaoNova::disponivel, this, &BotaoVersaoNova::anunciar);
    connect(this, &QPushButton::clicked, this, &BotaoVersaoNova::perguntarAtualizar);

    const Tempos t = tempos();
    primeira_ = new QTimer(this);
    primeira_->setObjectName(QStringLiteral("primeiraVerificacao"));
    primeira_->setSingleShot(true);
    primeira_->setInterval(t.primeiraVerificacaoMs);
    connect(primeira_, &QTimer::timeout, verificador_, &VersaoNova::verificar);
    primeira_->start();

    periodica_ = new QTimer(this);
    periodica_->setObjectName(QStringLiteral("verificacaoPeriodica"));
    periodica_->setInterval(t.intervaloMs);
    connect(periodica_, &QTimer::timeout, verificador_, &VersaoNova::verificar);
    periodica_->start();
}

void BotaoVersaoNova::verificarAgora()
{
    verificador_->verificar();
}

void BotaoVersaoNova::anunciar(const QString &versao, const QString &notas)
{
    versaoNova_ = versao;
    notas_ = notas;
    setText(Regras::textoBotao(versao));
    setToolTip(Regras::dicaBotao(programa_.versao, notas));
    show();
}

void BotaoVersaoNova::perguntarAtualizar()
{
    // A click before any announcement does nothing.
    if (versaoNova_.isEmpty())
        return;

    QMessageBox pergunta(QMessageBox::Information, QStringLiteral("Versão nova"),
                         Regras::textoPergunta(programa_, versaoNova_), QMessageBox::NoButton, window());
    pergunta.setInformativeText(Regras::textoInformativo(programa_.nome, notas_));
    QPushButton *agora = pergunta.addButton(QStringLiteral("Atualizar agora"), QMessageBox::AcceptRole);
    pergunta.addButton(QStringLiteral("Depois"), QMessageBox::RejectRole);
    pergunta.setDefaultButton(agora);
    pergunta.exec();
    if (pergunta.clickedButton() != agora)
        return;

    // With no updater present, abrirAtualizador only shows its warning over this window, and the
    // program stays open.
    if (VersaoNova::caminhoAtualizador().isEmpty()) {
        VersaoNova::abrirAtualizador(window(), programa_);
        return;
    }
    // If the host refuses to close, nothing is started. An empty podeFechar_ counts as consent.
    if (podeFechar_ && !podeFechar_())
        return;
    // Whether or not the updater started, the program steps aside: its box already said what to do.
    VersaoNova::abrirAtualizador(nullptr, programa_);
    QCoreApplication::quit();
}

void BotaoVersaoNova::ajustarCor()
{
    // Guards against re-entry through the change events that setStyleSheet can cause.
    if (ajustando_)
        return;
    const QWidget *origem = paiSeguido_ ? paiSeguido_.data() : this;
    const QString cor = origem->palette().color(QPalette::WindowText).name();
    // Comparing colour names, such as "#000000", skips rewriting an identical style sheet.
    if (cor == corAplicada_)
        return;
    ajustando_ = true;
    corAplicada_ = cor;
    setStyleSheet(Regras::estiloBotao(cor));
    ajustando_ = false;
}

void BotaoVersaoNova::seguirPai(QWidget *pai)
{
    // QPointer becomes null when the old parent is destroyed, so no filter is removed from a dead
    // widget.
    if (paiSeguido_)
        paiSeguido_->removeEventFilter(this);
    paiSeguido_ = pai;
    if (pai)
        pai->installEventFilter(this);
}

void BotaoVersaoNova::changeEvent(QEvent *evento)
{
    // After reparenting, the filter moves to the new parent and its colour is read at once.
    if (evento->type() == QEvent::ParentChange) {
        seguirPai(parentWidget());
        ajustarCor();
    } else if (evento->type() == QEvent::PaletteChange) {
        ajustarCor();
    }
    QPushButton::changeEvent(evento);
}

bool BotaoVersaoNova::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == paiSeguido_.data() && evento->type() == QEvent::PaletteChange)
        ajustarCor();
    // The filter never consumes events.
    return QPushButton::eventFilter(objeto, evento);
}

} // namespace BrivelVersao
