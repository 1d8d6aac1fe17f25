#pragma once

#include <QDateTime>

#include <functional>

// Every fifth failed password imposes a wait; failures keep counting across waits and a success
// starts the count again. Used by the opening login (one for the whole run) and by each unlock.
namespace BrivelAcesso {

class LimiteTentativas
{
public:
    static constexpr int falhasPorEspera = 5;
    static constexpr int segundosDeEspera = 30;

    // Whole seconds left of the wait, rounded up; 0 when there is none.
    int segundosRestantes() const;
    // Counts a failure; true when it starts a wait.
    bool falhou();
    void acertou();
    int falhas() const { return falhas_; }

    // The clock every limit reads; a test may set another (an empty function restores the real one).
    static QDateTime agora();
    static void usarRelogio(std::function<QDateTime()> relogio);

private:
    int falhas_ = 0;
    QDateTime prazo_;
};

} // namespace BrivelAcesso
