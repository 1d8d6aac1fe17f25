#pragma once

#include <QString>
#include <QStringList>

// The catalogue of colour themes: keys, display names, colours per role, font families.
namespace Tema {

// The key used when nothing is stored: "ardosia".
QString temaPadrao();
// The fifteen keys in the order the user sees them.
QStringList nomesTemas();
// The display name of a key; a key outside the catalogue comes back unchanged.
QString nomeExibicao(const QString &tema);
// "#RRGGBB" of the role in the theme. A missing "link" falls back to the theme's
// "botao_primario" (or "#2F9C82" for an unknown theme); anything else missing is "#000000".
QString cor(const QString &tema, const QString &papel);
// Font families the theme brings, in order of preference; empty for most themes.
QStringList fontes(const QString &tema);

} // namespace Tema
