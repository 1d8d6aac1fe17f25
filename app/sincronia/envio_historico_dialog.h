#pragma once

class QWidget;

// The first connection of a counter that already has consultations: the offer to send them to the shared
// archive, and the progress while they go.
namespace EnvioHistoricoDialog {

// Asks, and sends when the user agrees; what is left when the user stops goes later, on its own.
// True when the user agreed.
bool oferecer(QWidget *pai);

} // namespace EnvioHistoricoDialog
