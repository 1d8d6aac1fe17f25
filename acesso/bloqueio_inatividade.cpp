#include "bloqueio_inatividade.h"

#include "acesso.h"
#include "bloqueio_regras.h"
#include "desbloqueio_dialog.h"
#include "ofuscador.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace BrivelAcesso {

namespace {

bool eAtividade(QEvent::Type tipo)
{
    switch (tipo) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
        return true;
    default:
        return false;
    }
}

// Tool tips and popups are not windows to cover; popups are closed before the lock.
bool eJanelaDeVerdade(const QWidget *w)
{
    const Qt::WindowType tipo = w->windowType();
    return tipo != Qt::ToolTip && tipo != Qt::Popup && tipo != Qt::SplashScreen;
}

} // namespace

BloqueioInatividade *BloqueioInatividade::instancia()
{
    static QPointer<BloqueioInatividade> unica;
    if (!unica) {
        unica = new BloqueioInatividade;
        // Goes with the application object, before the statics are torn down.
        qAddPostRoutine([] { delete unica.data(); });
    }
    return unica;
}

BloqueioInatividade::BloqueioInatividade()
{
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("temporizadorBloqueio"));
    timer_->setSingleShot(true);
    timer_->setInterval(BloqueioRegras::intervaloMs(false, 0));
    connect(timer_, &QTimer::timeout, this, &BloqueioInatividade::bloquear);
}

void BloqueioInatividade::iniciar(QWidget *janela)
{
    janela_ = janela;
    iniciado_ = true;
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    // Once its window is gone there is nothing left to guard.
    disconnect(vigia_);
    if (janela) {
        vigia_ = connect(janela, &QObject::destroyed, this, [this] {
            iniciado_ = false;
            timer_->stop();
            qApp->removeEventFilter(this);
        });
    }
    recarregar();
}

void BloqueioInatividade::recarregar()
{
    const Produto &p = produto();
    timer_->setInterval(BloqueioRegras::intervaloMs(bool(p.minutosBloqueio),
                                                    p.minutosBloqueio ? p.minutosBloqueio() : 0));
    if (p.bloqueioAtivo && !p.bloqueioAtivo()) {
        ativo_ = false;
        timer_->stop();
        return;
    }
    ativo_ = true;
    // Before iniciar nothing watches the user's activity: the countdown starts with the window.
    if (!bloqueado_ && iniciado_)
        timer_->start();
}

int BloqueioInatividade::minutos() const
{
    const Produto &p = produto();
    return BloqueioRegras::minutosEfetivos(bool(p.minutosBloqueio), p.minutosBloqueio ? p.minutosBloqueio() : 0);
}

void BloqueioInatividade::bloquear()
{
    if (bloqueado_)
        return;
    const Produto &p = produto();
    if (!p.loginAtual || p.loginAtual().isEmpty() || !p.verificarCredenciais)
        return;

    bloqueado_ = true;
    timer_->stop();
    if (p.aoBloquear)
        p.aoBloquear();

    // An open popup holds the mouse and keyboard; it would sit above the lock dialog.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        if (!popup->close())
            break;
    }
    const QWidgetList janelas = QApplication::topLevelWidgets();
    for (QWidget *janela : janelas) {
        if (janela->isVisible() && eJanelaDeVerdade(janela))
            cobrir(janela);
    }

    // On the heap: should its parent go away during exec(), it takes the dialog with it.
    QPointer<Interno::DialogoSenha> dialogo = new Interno::DialogoSenha(janela_, agora_ ? 0 : minutos());
    dialogo_ = dialogo.data();
    const int resultado = dialogo->exec();
    delete dialogo.data();
    dialogo_ = nullptr;

    if (resultado == Interno::DialogoSenha::fecharPrograma) {
        bloqueado_ = false;
        descobrir();
        if (!janela_) {
            // No main window to close: closing the program is the only honest way out.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            return;
        }
        if (janela_->close()) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        } else {
            QPointer<QWidget> janela = janela_;
            QTimer::singleShot(0, this, [this, janela] {
                if (janela)
                    bloquear();
            });
        }
        return;
    }
    descobrir();
    bloqueado_ = false;
    if (ativo_ && iniciado_)
        timer_->start();
}

void BloqueioInatividade::bloquearAgora()
{
    if (bloqueado_)
        return;
    agora_ = true;
    bloquear();
    agora_ = false;
}

bool BloqueioInatividade::eventFilter(QObject *objeto, QEvent *evento)
{
    if (bloqueado_) {
        // A window that appears while locked (a late message, say) is covered as well.
        if (evento->type() == QEvent::Show && objeto->isWidgetType()) {
            auto *w = static_cast<QWidget *>(objeto);
            if (w->isWindow() && eJanelaDeVerdade(w) && !eDoDialogo(w))
                cobrir(w);
        }
        return false;
    }
    if (ativo_ && eAtividade(evento->type()))
        timer_->start();
    return false;
}

void BloqueioInatividade::cobrir(QWidget *janela)
{
    for (const QPointer<Interno::Ofuscador> &capa : std::as_const(capas_)) {
        if (capa && capa->janela() == janela)
            return;
    }
    capas_ << QPointer<Interno::Ofuscador>(new Interno::Ofuscador(janela));
}

void BloqueioInatividade::descobrir()
{
    for (const QPointer<Interno::Ofuscador> &capa : std::as_const(capas_)) {
        if (capa) {
            // Hidden now: a deferred delete waits for the event loop that scheduled it.
            capa->hide();
            capa->deleteLater();
        }
    }
    capas_.clear();
}

bool BloqueioInatividade::eDoDialogo(const QWidget *janela) const
{
    for (const QWidget *w = janela; w; w = w->parentWidget()) {
        if (w == dialogo_)
            return true;
    }
    return false;
}

} // namespace BrivelAcesso
