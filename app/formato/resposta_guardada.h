#pragma once

#include <QByteArray>
#include <QString>

// How a raw bureau answer is kept in the archive's text column.
namespace RespostaGuardada {

// The stored form of a raw answer: qCompress at level 9, then Base64.
QString codificar(const QByteArray &resposta);
// Damaged text gives an empty answer, and so does a length prefix that declares more than
// kMaior or more than zlib can inflate from the bytes that follow it.
QByteArray decodificar(const QString &texto);

// The bureau's answers are a few MB; no real one comes near this.
inline constexpr qsizetype kMaior = 128 * 1024 * 1024;

} // namespace RespostaGuardada
