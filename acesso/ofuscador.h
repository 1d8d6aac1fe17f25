#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

// The cover laid over each window while the program is locked: a blurred, darkened picture of
// the window (or a plain dark colour), following the window's size.
namespace BrivelAcesso::Interno {

// The cover picture made from a window's picture; null when the picture is null or at most
// 10 pixels wide.
QPixmap capaBorrada(const QPixmap &foto);

class Ofuscador : public QWidget
{
    Q_OBJECT
public:
    // Grabs `janela`, covers its whole client area and shows itself.
    explicit Ofuscador(QWidget *janela);

    QWidget *janela() const { return janela_; }
    const QPixmap &capa() const { return capa_; }

protected:
    void paintEvent(QPaintEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void cobrir();

    QPointer<QWidget> janela_;
    QPixmap capa_;
};

} // namespace BrivelAcesso::Interno
