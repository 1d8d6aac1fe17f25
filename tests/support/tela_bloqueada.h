#pragma once

#include <QList>
#include <QString>

class QWidget;

// Looking at the inactivity lock from a test: its dialog and the covers over the windows, found
// by their object names ("dialogoSenha", "ofuscador").
namespace Testes {

// The lock dialog on screen, null when there is none.
QWidget *dialogoDeBloqueio();
// How many lock dialogs are on screen (more than one would be a stacked lock).
int dialogosDeBloqueio();
// The covers shown over `janela` (a released lock hides them at once).
QList<QWidget *> capas(QWidget *janela);
// Types the password into the lock dialog and presses "Desbloquear".
void tentarDesbloquear(QWidget *dialogo, const QString &senha);
// The lock dialog's error line.
QString erroDoBloqueio(QWidget *dialogo);

} // namespace Testes
