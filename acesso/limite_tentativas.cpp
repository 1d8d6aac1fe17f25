/*
 * Counts failed passwords and keeps the moment a wait ends. Time comes from a replaceable clock
 * that every instance shares.
 */
#include "limite_tentativas.h"

namespace BrivelAcesso {

namespace {

std::function<QDateTime()> &relogio()
{
    static std::function<QDateTime()> definido;
    return definido;
}

} // namespace

int LimiteTentativas::segundosRestantes() const
{
    if (!prazo_.isValid())
        return 0;
    // Example: 29001 ms left reports 30 seconds, and 1 ms reports 1.
    const qint64 ms = agora().msecsTo(prazo_);
    if (ms <= 0)
        return 0;
    // Rounded up, so the message never asks to wait "0 segundos" while the wait lasts.
    return int((ms + 999) / 1000);
}

bool LimiteTentativas::falhou()
{
    ++falhas_;
    // With 5 per wait, the 5th, 10th and 15th failures each start a 30-second wait; the others
    // only count.
    if (falhas_ % falhasPorEspera != 0)
        return false;
    prazo_ = agora().addSecs(segundosDeEspera);
    return true;
}

void LimiteTentativas::acertou()
{
    falhas_ = 0;
    prazo_ = QDateTime();
}

QDateTime LimiteTentativas::agora()
{
    return relogio() ? relogio()() : QDateTime::currentDateTimeUtc();
}

void LimiteTentativas::usarRelogio(std::function<QDateTime()> novo)
{
    relogio() = std::move(novo);
}

} // namespace BrivelAcesso
