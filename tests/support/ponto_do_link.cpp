/*
 * Finds a link by sweeping the mouse over the label on a 3-pixel grid, from (2,2) to one pixel
 * short of each edge. It records the last link that QLabel reports as hovered.
 */
#include "ponto_do_link.h"

#include <QLabel>
#include <QTest>

namespace Testes {

QPoint pontoDoLink(QLabel *rotulo, const QString &endereco)
{
    QString sobre;
    const QMetaObject::Connection c =
        QObject::connect(rotulo, &QLabel::linkHovered, rotulo, [&sobre](const QString &link) { sobre = link; });
    QPoint achado;
    for (int y = 2; y < rotulo->height() - 1 && achado.isNull(); y += 3) {
        for (int x = 2; x < rotulo->width() - 1; x += 3) {
            QTest::mouseMove(rotulo, QPoint(x, y));
            // Stops at the first grid point that hovers endereco. Since (0,0) is never probed, a
            // null result can only mean the link was not found.
            if (sobre == endereco) {
                achado = QPoint(x, y);
                break;
            }
        }
    }
    QObject::disconnect(c);
    return achado;
}

} // namespace Testes
