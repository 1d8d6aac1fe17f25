/*
 * Turns the host's idle-minutes setting into the lock's delay and builds the unlock dialog's
 * texts. Each function reads only its arguments and the two limits from the header.
 */
#include "bloqueio_regras.h"

#include <algorithm>

namespace BrivelAcesso::BloqueioRegras {

int minutosEfetivos(bool definido, int minutos)
{
    // Example: an unset value, 0 or -5 gives 10; 45 stays 45; 300 is cut to 120.
    if (!definido || minutos <= 0)
        return minutosPadrao;
    return std::min(minutos, minutosMaximo);
}

int intervaloMs(bool definido, int minutos)
{
    // There are 60000 ms in a minute, so the default 10 gives 600000 ms and the maximum 120 gives
    // 7200000.
    return minutosEfetivos(definido, minutos) * 60000;
}

QString mensagem(int minutos)
{
    if (minutos <= 0)
        return QStringLiteral("Programa bloqueado.\nDigite a sua senha para continuar.");
    return QStringLiteral("Bloqueado após %1 minuto%2 sem uso.\nDigite a sua senha para continuar.")
        .arg(minutos)
        .arg(minutos == 1 ? QString() : QStringLiteral("s"));
}

QString outraPessoa(const QString &login, const QString &nome)
{
    return QStringLiteral("Só quem estava usando desbloqueia (") + login + QStringLiteral("). Outra pessoa: feche o ")
        + nome + QStringLiteral(" e entre com o seu login.");
}

QString dicaEsqueci(const QString &dada)
{
    if (!dada.isEmpty())
        return dada;
    return QStringLiteral("Redefine a senha de acesso ao programa por um código enviado ao e-mail do cadastro");
}

QString dicaFechar(const QString &dada, const QString &nome)
{
    if (!dada.isEmpty())
        return dada;
    return QStringLiteral("Fecha o %1 (como ao fechar normalmente)").arg(nome);
}

} // namespace BrivelAcesso::BloqueioRegras
