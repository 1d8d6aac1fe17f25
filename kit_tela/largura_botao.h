#pragma once

class QPushButton;

// The width rule of the screens' push buttons: the text's width in the button's own font
// plus 36 pixels, never less than 120.
namespace KitTela::LarguraBotao {

// The narrowest a button gets.
constexpr int kMinima = 120;

int largura(int larguraDoTexto);

// Fixes the button's width by the rule, and again whenever its font changes (letter size).
void aplicar(QPushButton *botao);

} // namespace KitTela::LarguraBotao
