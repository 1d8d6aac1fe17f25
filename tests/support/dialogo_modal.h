#pragma once

#include <QString>

#include <functional>

class QWidget;
class QAbstractButton;

// Drives modal dialogs and message boxes from a test: the action is queued before the code
// that opens the dialog runs, and fires once the dialog is the active modal widget.
namespace Testes {

// Calls `acao` with the next modal widget that appears (polling, up to `limiteMs`).
void aoAbrirModal(std::function<void(QWidget *)> acao, int limiteMs = 10000);

// The button of `dialogo` whose text (without "&") is `texto`; null when there is none.
QAbstractButton *botao(QWidget *dialogo, const QString &texto);

// Text of a QMessageBox (its main text); empty for other widgets.
QString textoDaCaixa(QWidget *caixa);

} // namespace Testes
