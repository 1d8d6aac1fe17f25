#pragma once

class QTimer;

namespace Testes {

// Runs what a timer's time-out runs, now, without waiting for it (the timer keeps its state).
void disparar(QTimer *timer);

} // namespace Testes
