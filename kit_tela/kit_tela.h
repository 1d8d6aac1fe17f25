#pragma once

#include <QFlags>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The widgets every screen makes the same way, for the program and its libraries alike: labels, buttons,
// text and password fields. Each one is made with its parent and its object name, which the tests look up.
namespace KitTela {

// A label of rich text that wraps (the screens' usual one); Qt::PlainText for words from elsewhere (the
// service's, the user's), Qt::AutoText where Qt should guess as before. No name when `nome` is empty.
QLabel *rotulo(const QString &texto, QWidget *pai, const QString &nome = QString(),
               Qt::TextFormat formato = Qt::RichText, bool quebrar = true);

// How a button is sized and whether Enter reaches it.
enum OpcaoDeBotao {
    // Fixed to its text by the screens' rule (LarguraBotao), and again when the letter size changes.
    LarguraPeloTexto = 0x1,
    // At least the rule's narrowest width, wider when its text asks.
    LarguraMinima = 0x2,
    // The dialog's default button: Enter presses it.
    Padrao = 0x4,
    // Never pressed by Enter in another field (autoDefault off).
    ForaDoEnter = 0x8,
};
Q_DECLARE_FLAGS(OpcoesDeBotao, OpcaoDeBotao)
Q_DECLARE_OPERATORS_FOR_FLAGS(OpcoesDeBotao)

// A push button; no name and no tool tip when those are empty.
QPushButton *botao(const QString &texto, const QString &nome, QWidget *pai, OpcoesDeBotao opcoes = {},
                   const QString &dica = QString());

// A button that opens `endereco` in the browser, with the address as its tool tip; sized by the rule and
// never pressed by Enter in a field.
QPushButton *link(const QString &texto, const QString &nome, const QString &endereco, QWidget *pai);

// A text field; `larguraMaxima` 0 leaves the width alone, `limite` 0 leaves QLineEdit's length limit.
QLineEdit *campo(const QString &nome, QWidget *pai, int larguraMaxima = 0, const QString &exemplo = QString(),
                 int limite = 0);

// A field whose text is shown as dots; the password echo also tells input methods not to predict or keep it.
QLineEdit *campoDeSenha(const QString &nome, QWidget *pai, int larguraMaxima = 0);

// Accepts only what matches `padrao` (the validator belongs to the field).
void aceitarSo(QLineEdit *campo, const QString &padrao);

} // namespace KitTela
