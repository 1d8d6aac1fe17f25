/*
 * Derives the key through the platform's PBKDF2 when that succeeds and through Qt otherwise; a
 * count or size of zero or below returns empty before either is tried.
 */
#include "login/derivacao_chave.h"

#include "login/derivacao_chave_sistema.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>

namespace DerivacaoChave {

QByteArray pbkdf2Sha256(const QByteArray &senha, const QByteArray &sal, int iteracoes, int tamanho)
{
    if (iteracoes <= 0 || tamanho <= 0)
        return QByteArray();
    QByteArray chave;
    if (Sistema::pbkdf2Sha256(senha, sal, iteracoes, tamanho, &chave))
        return chave;
    return pbkdf2Sha256Qt(senha, sal, iteracoes, tamanho);
}

QByteArray pbkdf2Sha256Qt(const QByteArray &senha, const QByteArray &sal, int iteracoes, int tamanho)
{
    if (iteracoes <= 0 || tamanho <= 0)
        return QByteArray();
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, senha, sal, iteracoes, quint64(tamanho));
}

QString motor()
{
    // An empty platform name means no platform implementation, reported as "qt".
    return Sistema::nome().isEmpty() ? QStringLiteral("qt") : Sistema::nome();
}

} // namespace DerivacaoChave
