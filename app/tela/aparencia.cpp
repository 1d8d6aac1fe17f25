/*
 * Turns a theme key into colours, a palette, a font and style sheets. cores reads the seven base
 * roles from the theme catalogue and blends four more from them with misturar. paleta and the two
 * style-sheet functions all consume that Cores value, so cores has to run first. The letter size
 * arrives as a stored index that fonte clamps.
 */
#include "tela/aparencia.h"

#include "base/cfg_app.h"
#include "tela/gui_tema.h"

#include <QtGlobal>

namespace Aparencia {

namespace {

// Tema::cor returns a hex string on every path, falling back for unknown keys, and
// QColor::fromString parses it.
QColor corDoPapel(const QString &tema, const char *papel)
{
    return QColor::fromString(Tema::cor(tema, QString::fromLatin1(papel)));
}

} // namespace

// Alpha is forced to opaque whatever the inputs. With a = #000000, b = #FFFFFF and weights 0.6 and
// 0.4, each channel is 0.4, giving #666666.
QColor misturar(const QColor &a, double p1, const QColor &b, double p2)
{
    return QColor::fromRgbF(float(p1 * a.redF() + p2 * b.redF()), float(p1 * a.greenF() + p2 * b.greenF()),
                            float(p1 * a.blueF() + p2 * b.blueF()), 1.0f);
}

Cores cores(const QString &tema)
{
    Cores c;
    c.fundoPrincipal = corDoPapel(tema, "fundo_principal");
    c.fundoWidget = corDoPapel(tema, "fundo_widget");
    c.texto = corDoPapel(tema, "texto");
    c.botaoPrimario = corDoPapel(tema, "botao_primario");
    c.botaoPrimarioLetra = corDoPapel(tema, "botao_primario_letra");
    c.botaoSecundario = corDoPapel(tema, "botao_secundario");
    c.link = corDoPapel(tema, "link");
    // The four mixed colours read the base ones set just above, so they must stay below them.
    c.textoApagado = misturar(c.texto, 0.6, c.fundoPrincipal, 0.4);
    c.textoDica = misturar(c.texto, 0.5, c.fundoWidget, 0.5);
    c.botaoDesabilitado = misturar(c.botaoPrimario, 0.35, c.fundoPrincipal, 0.65);
    c.letraBotaoDesabilitado = misturar(c.botaoPrimarioLetra, 0.45, c.fundoPrincipal, 0.55);
    return c;
}

int tamanhoDoTexto(const QString &valor)
{
    bool ok = false;
    // Only a whole base-10 number is accepted: "2" gives 2 and "-1" gives -1, while "2.5" or "abc"
    // fail and give 0.
    const int n = valor.toInt(&ok, 10);
    return ok ? n : 0;
}

int tamanhoGuardado()
{
    return tamanhoDoTexto(CfgApp::valor(QStringLiteral("tamanho_letra"), QStringLiteral("0")));
}

QFont fonte(const QFont &base, const QString &tema, int tamanhoLetra)
{
    // Worked example: a 9-point base with index 5 is clamped to 2 and becomes 13 points, while
    // index -1 becomes 0 and stays at 9. Families are replaced only when the theme lists some.
    QFont f = base;
    const QStringList familias = Tema::fontes(tema);
    if (!familias.isEmpty())
        f.setFamilies(familias);
    // A font sized in pixels keeps its size.
    if (base.pointSizeF() > 0)
        f.setPointSizeF(base.pointSizeF() + 2 * qBound(0, tamanhoLetra, 2));
    return f;
}

QPalette paleta(const Cores &c)
{
    QPalette p;
    // Sets every colour group at once. The disabled-group calls come after it because a later All
    // call would overwrite them.
    const auto todos = [&p](QPalette::ColorRole papel, const QColor &cor) { p.setBrush(QPalette::All, papel, QBrush(cor)); };
    todos(QPalette::Window, c.fundoPrincipal);
    todos(QPalette::WindowText, c.texto);
    todos(QPalette::Base, c.fundoWidget);
    todos(QPalette::AlternateBase, c.fundoPrincipal);
    todos(QPalette::Text, c.texto);
    todos(QPalette::Button, c.botaoPrimario);
    todos(QPalette::ButtonText, c.botaoPrimarioLetra);
    todos(QPalette::Highlight, c.botaoSecundario);
    todos(QPalette::HighlightedText, c.botaoPrimarioLetra);
    todos(QPalette::PlaceholderText, c.textoDica);
    todos(QPalette::Link, c.link);

    p.setBrush(QPalette::Disabled, QPalette::Button, QBrush(c.botaoDesabilitado));
    p.setBrush(QPalette::Disabled, QPalette::ButtonText, QBrush(c.letraBotaoDesabilitado));
    p.setBrush(QPalette::Disabled, QPalette::Text, QBrush(c.textoApagado));
    p.setBrush(QPalette::Disabled, QPalette::WindowText, QBrush(c.textoApagado));

    // Tool tips look the same in every theme.
    todos(QPalette::ToolTipBase, QColor(0x2b, 0x2b, 0x2b));
    todos(QPalette::ToolTipText, QColor(0xf0, 0xf0, 0xf0));
    return p;
}

QString estiloPilha(const Cores &c)
{
    // name() gives the colour as #rrggbb for the sheet.
    return QStringLiteral("QStackedWidget { background-color: %1; }").arg(c.fundoWidget.name());
}

QString estiloAplicacao(const Cores &c)
{
    // Combo boxes read palette(base) and palette(text), so they follow whatever palette is
    // installed; only the disabled text colour is fixed here. The tool-tip colours repeat the
    // fixed ones in paleta.
    return QStringLiteral("QComboBox { background: palette(base); color: palette(text); }"
                          "QComboBox:disabled { background: palette(window); color: %1; }"
                          "QToolTip { background-color: #2b2b2b; color: #f0f0f0; border: 1px solid #555555; padding: 4px; }")
        .arg(c.textoApagado.name());
}

} // namespace Aparencia
