/*
 * Draws the lock's cover over one window. The constructor grabs the window's picture once, then
 * blurs and darkens it. The cover then sizes itself to the window and raises itself above its
 * siblings. An event filter on the window repeats that sizing and raising on each resize or layout
 * request.
 */
#include "ofuscador.h"

#include <QEvent>
#include <QPainter>

namespace BrivelAcesso::Interno {

QPixmap capaBorrada(const QPixmap &foto)
{
    if (foto.isNull() || foto.width() <= 10)
        return QPixmap();
    // Shrinking to 1/40 and back is a heavy blur: nothing on the window stays readable.
    const int largura = foto.width() < 80 ? 1 : foto.width() / 40;
    const int altura = foto.height() < 80 ? 1 : foto.height() / 40;
    const QPixmap pequena = foto.scaled(largura, altura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap capa = pequena.scaled(foto.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter pintor(&capa);
    // Alpha 140 of 255 darkens the blurred picture by a little over half.
    pintor.fillRect(capa.rect(), QColor(0, 0, 0, 140));
    return capa;
}

Ofuscador::Ofuscador(QWidget *janela) : QWidget(janela), janela_(janela)
{
    setObjectName(QStringLiteral("ofuscador"));
    capa_ = capaBorrada(janela->grab());
    cobrir();
    janela->installEventFilter(this);
    show();
}

void Ofuscador::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    if (!capa_.isNull())
        pintor.drawPixmap(rect(), capa_);
    else
        pintor.fillRect(rect(), QColor(25, 28, 33));
}

bool Ofuscador::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == janela_ && (evento->type() == QEvent::Resize || evento->type() == QEvent::LayoutRequest))
        cobrir();
    return false;
}

void Ofuscador::cobrir()
{
    if (!janela_)
        return;
    setGeometry(0, 0, janela_->width(), janela_->height());
    raise();
}

} // namespace BrivelAcesso::Interno
