#pragma once

#include <QString>

class QLabel;
class QWidget;

// The plain-text, centred title every screen of the main window starts with ("tituloTela").
namespace KitTela::TituloTela {

QLabel *criar(const QString &texto, QWidget *tela);

} // namespace KitTela::TituloTela
