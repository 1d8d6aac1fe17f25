#include "largura_campo.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVariant>

#include <algorithm>

namespace KitTela::LarguraCampo {

namespace {

// QLineEdit's own inner margin on each side of the text (QLineEditPrivate::horizontalMargin).
constexpr int kMargemDoTexto = 2;

const char *const kPropriedade = "larguraMaximaPelaDica";

void ajustar(QLineEdit *campo)
{
    campo->setMaximumWidth(std::max(campo->property(kPropriedade).toInt(), larguraDaDica(campo)));
}

// A larger letter size (or a theme's wider font) would otherwise cut the placeholder again.
class SegueFonte : public QObject
{
public:
    explicit SegueFonte(QLineEdit *campo) : QObject(campo) { campo->installEventFilter(this); }

    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        if (evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange)
            ajustar(static_cast<QLineEdit *>(alvo));
        return false;
    }
};

} // namespace

int larguraDaDica(const QLineEdit *campo)
{
    const QFontMetrics medidas(campo->font());
    const QMargins margens = campo->textMargins();
    QStyleOptionFrame opcao;
    opcao.initFrom(campo);
    opcao.lineWidth = campo->hasFrame() ? campo->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, campo) : 0;
    opcao.state |= QStyle::State_Sunken;
    // The same sum QLineEdit's size hint makes, with the placeholder instead of 17 "x".
    const QSize conteudo(medidas.horizontalAdvance(campo->placeholderText()) + 2 * kMargemDoTexto + margens.left()
                             + margens.right() + 1,
                         medidas.height() + margens.top() + margens.bottom());
    return campo->style()->sizeFromContents(QStyle::CT_LineEdit, &opcao, conteudo, campo).width();
}

void aplicar(QLineEdit *campo, int larguraMaxima)
{
    const bool jaSegue = campo->property(kPropriedade).isValid();
    campo->setProperty(kPropriedade, larguraMaxima);
    if (!jaSegue)
        new SegueFonte(campo);
    ajustar(campo);
}

} // namespace KitTela::LarguraCampo
