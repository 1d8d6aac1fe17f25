#pragma once

class QLineEdit;

// Text fields that show their whole placeholder at every letter size and theme font: the usual
// maximum width when that is enough, the placeholder's width when the font needs more.
namespace KitTela::LarguraCampo {

// The field width at which the placeholder shows uncut in the field's own font and style.
int larguraDaDica(const QLineEdit *campo);

// Sets the maximum width to the larger of `larguraMaxima` and that, and again on every font change.
void aplicar(QLineEdit *campo, int larguraMaxima);

} // namespace KitTela::LarguraCampo
