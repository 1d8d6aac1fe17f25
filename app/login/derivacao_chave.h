#pragma once

#include <QByteArray>
#include <QString>

// PBKDF2 with HMAC-SHA-256 (RFC 8018). Every opening, unlock and login change derives a key of
// 210000 iterations, so the system's own implementation is used where there is one (libcrypto on
// Linux, CNG on Windows), with Qt's QPasswordDigestor as the fallback; all give the same bytes.
namespace DerivacaoChave {

// Empty when the derivation failed (a non-positive count or size, say).
QByteArray pbkdf2Sha256(const QByteArray &senha, const QByteArray &sal, int iteracoes, int tamanho);

// The same through Qt alone: the fallback, and the reference the others are checked against.
QByteArray pbkdf2Sha256Qt(const QByteArray &senha, const QByteArray &sal, int iteracoes, int tamanho);

// Which implementation pbkdf2Sha256 uses here: "openssl", "cng" or "qt".
QString motor();

} // namespace DerivacaoChave
