#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

// The decisions behind applying a theme and a letter size, kept apart from the window so tests call them directly.
namespace Aparencia {

// The theme's seven colours and the four mixed from them.
struct Cores {
    QColor fundoPrincipal;
    QColor fundoWidget;
    QColor texto;
    QColor botaoPrimario;
    QColor botaoPrimarioLetra;
    QColor botaoSecundario;
    QColor link;
    QColor textoApagado;          // 0.6 texto + 0.4 fundo_principal
    QColor textoDica;             // 0.5 texto + 0.5 fundo_widget (placeholder)
    QColor botaoDesabilitado;     // 0.35 botao_primario + 0.65 fundo_principal
    QColor letraBotaoDesabilitado; // 0.45 botao_primario_letra + 0.55 fundo_principal
};

// Channel by channel, as fractions: p1 × a + p2 × b, opaque.
QColor misturar(const QColor &a, double p1, const QColor &b, double p2);
Cores cores(const QString &tema);

// "tamanho_letra" as text → index: base-10 integer, anything else 0 (not clamped here).
int tamanhoDoTexto(const QString &valor);
// The stored "tamanho_letra" (absent counts as "0").
int tamanhoGuardado();

// The base font with the theme's families (if any) and the point size raised by 2 per step, index clamped to 0..2.
QFont fonte(const QFont &base, const QString &tema, int tamanhoLetra);
// Starts from a default palette: all groups, then the disabled group, then the tool tips.
QPalette paleta(const Cores &c);
// Style sheet of the main window's screen stack.
QString estiloPilha(const Cores &c);
// The application-wide style sheet for combo boxes and tool tips; replaces any earlier one.
QString estiloAplicacao(const Cores &c);

} // namespace Aparencia
