/*
 * Writes and reads the stored hash text and compares derived keys; AuthSistema's login code uses
 * these to set and check the password.
 */
#include "login/auth_sistema.h"

#include <QStringList>

// The stored hash's text form, written and read back; nothing here touches the settings store.
namespace AuthSistema {

namespace {

const QString esquema = QStringLiteral("pbkdf2-sha256");

} // namespace

QString montarHash(int n, const QByteArray &sal, const QByteArray &chave)
{
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(QString::number(n), QString::fromLatin1(sal.toBase64()), QString::fromLatin1(chave.toBase64()));
}

bool lerHash(const QString &texto, HashGuardado *hash)
{
    // Empty parts are kept, so a$$b$c still splits into four fields, and the empty count then
    // fails the number check.
    const QStringList campos = texto.split(QLatin1Char('$'), Qt::KeepEmptyParts);
    if (campos.size() != 4 || campos.at(0) != esquema)
        return false;
    bool numero = false;
    const int n = campos.at(1).toInt(&numero, 10);
    const QByteArray chave = QByteArray::fromBase64(campos.at(3).toLatin1());
    if (!numero || n <= 0 || n > maximoIteracoes || chave.size() != bytesDaChave)
        return false;
    hash->iteracoes = n;
    hash->sal = QByteArray::fromBase64(campos.at(2).toLatin1());
    hash->chave = chave;
    return true;
}

bool iguaisEmTempoConstante(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diferenca = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diferenca |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diferenca == 0;
}

} // namespace AuthSistema
