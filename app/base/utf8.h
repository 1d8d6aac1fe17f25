#pragma once

#include <QByteArray>
#include <QStringView>

// UTF-8 straight into a buffer that grows, without a temporary array per text.
namespace Utf8 {

// Writes `texto` as UTF-8 at `destino`, which has room for three bytes per UTF-16 unit; returns the end.
// A lone surrogate becomes "?", as QString::toUtf8 writes it.
char *escrever(QStringView texto, char *destino);

// Appends `texto` to `saida` as UTF-8.
void acrescentar(QStringView texto, QByteArray &saida);

} // namespace Utf8
