#pragma once

#include <QString>

class QLabel;
class QWidget;

// The plain-text, centred title every screen of the main window starts with.
QLabel *criarTituloDeTela(const QString &texto, QWidget *tela);
