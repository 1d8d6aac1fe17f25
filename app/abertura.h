#pragma once

#include <QString>
#include <QStringList>

class QApplication;
class QTranslator;

// The program's start-up, step by step; main only builds the application object and calls `executar`.
namespace Abertura {

// Folders where Qt's own Portuguese catalogues are looked for, in order.
QStringList pastasDeTraducao();

// Loads the first catalogue found ("qt" before "qtbase", folder by folder); returns its folder, empty when none.
QString carregarTraducoes(QTranslator &tradutor, const QStringList &pastas);

int executar(QApplication &app);

} // namespace Abertura
