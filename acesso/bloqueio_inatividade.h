#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

namespace BrivelAcesso {

namespace Interno {
class Ofuscador;
}

// The inactivity lock: after the host's idle minutes every visible window is covered and a
// modal dialog asks for the password of the login in use. One per program.
class BloqueioInatividade : public QObject
{
    Q_OBJECT
public:
    static BloqueioInatividade *instancia();

    // Remembers the main window, watches the whole application's input, then recarregar().
    void iniciar(QWidget *janela);
    // Reads the settings again (through the host's description) and starts or stops the timer.
    void recarregar();
    int minutos() const;
    // Engages the lock now; returns when it is released.
    void bloquear();
    // The same, worded without minutes; nothing while already locked.
    void bloquearAgora();
    bool estaBloqueado() const { return bloqueado_; }
    bool estaAtivo() const { return ativo_; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    BloqueioInatividade();
    void cobrir(QWidget *janela);
    void descobrir();
    bool eDoDialogo(const QWidget *janela) const;

    QTimer *timer_ = nullptr;
    QPointer<QWidget> janela_;
    QPointer<QWidget> dialogo_;
    QList<QPointer<Interno::Ofuscador>> capas_;
    bool bloqueado_ = false;
    bool ativo_ = false;
    bool agora_ = false;
    bool iniciado_ = false;
    QMetaObject::Connection vigia_;
};

} // namespace BrivelAcesso
