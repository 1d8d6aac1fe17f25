/*
 * Creates a screen's title label: plain text so nothing is read as markup, centred, styled by a
 * stylesheet, and Fixed vertically so a layout never stretches it.
 */
#include "titulo_tela.h"

#include <QLabel>

namespace KitTela::TituloTela {

QLabel *criar(const QString &texto, QWidget *tela)
{
    auto *titulo = new QLabel(texto, tela);
    titulo->setObjectName(QStringLiteral("tituloTela"));
    titulo->setTextFormat(Qt::PlainText);
    titulo->setAlignment(Qt::AlignCenter);
    titulo->setStyleSheet(
        QStringLiteral("font-size: 18px; font-weight: bold; color: palette(window-text); margin-bottom: 14px;"));
    titulo->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return titulo;
}

} // namespace KitTela::TituloTela
