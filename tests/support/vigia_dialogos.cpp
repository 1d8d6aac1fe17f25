/*
 * Filters every application event while alive, noting the title of each QDialog when it is shown
 * and rejecting it on the next event-loop pass; no event is ever consumed.
 */
#include "vigia_dialogos.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace Testes {

VigiaDialogos::VigiaDialogos()
{
    qApp->installEventFilter(this);
}

VigiaDialogos::~VigiaDialogos()
{
    qApp->removeEventFilter(this);
}

bool VigiaDialogos::eventFilter(QObject *alvo, QEvent *evento)
{
    if (evento->type() == QEvent::Show) {
        if (auto *dialogo = qobject_cast<QDialog *>(alvo)) {
            titulos_ << dialogo->windowTitle();
            QTimer::singleShot(0, dialogo, &QDialog::reject);
        }
    }
    return false;
}

} // namespace Testes
