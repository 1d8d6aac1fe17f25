#pragma once

#include <QPoint>
#include <QString>

class QLabel;

namespace Testes {

// Where in the shown `rotulo` the link to `endereco` lies, found as a user finds it: by moving the mouse
// over the label until the link is hovered. A null point when the link is not there.
QPoint pontoDoLink(QLabel *rotulo, const QString &endereco);

} // namespace Testes
