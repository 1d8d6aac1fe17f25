#pragma once

#include <QString>

// The lock's numbers and words, as plain functions.
namespace BrivelAcesso::BloqueioRegras {

inline constexpr int minutosPadrao = 10;
inline constexpr int minutosMaximo = 120;

// Idle minutes from the host's value: 10 when unset or not positive, at most 120.
int minutosEfetivos(bool definido, int minutos);
int intervaloMs(bool definido, int minutos);

// The unlock dialog's message; 0 minutes means a lock without an idle time.
QString mensagem(int minutos);
QString outraPessoa(const QString &login, const QString &nome);

// The default tool tips of the lock dialog's buttons.
QString dicaEsqueci(const QString &dada);
QString dicaFechar(const QString &dada, const QString &nome);

} // namespace BrivelAcesso::BloqueioRegras
