#include "temporizador.h"

#include <QMetaObject>
#include <QTimer>

namespace Testes {

void disparar(QTimer *timer)
{
    // timeout() is a private signal: only the meta-object may emit it from outside.
    QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

} // namespace Testes
