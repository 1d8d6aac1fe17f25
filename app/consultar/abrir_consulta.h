#pragma once

#include <QString>

class QWidget;

// Shows a stored consultation again, from the archive, without a new query to the bureau.
namespace AbrirConsulta {

// Loads the record and its answer and opens the result window over `pai`; a record that is gone
// gets a warning box titled `titulo`.
void abrir(QWidget *pai, qint64 id, const QString &titulo);

} // namespace AbrirConsulta
