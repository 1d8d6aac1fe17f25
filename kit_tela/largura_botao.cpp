#include "largura_botao.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>
#include <QVariant>

#include <algorithm>

namespace KitTela::LarguraBotao {

namespace {

void fixar(QPushButton *botao)
{
    botao->setFixedWidth(largura(botao->fontMetrics().horizontalAdvance(botao->text())));
}

// A larger letter size would otherwise cut the text of a button sized for the old font.
class SegueFonte : public QObject
{
public:
    explicit SegueFonte(QPushButton *botao) : QObject(botao) { botao->installEventFilter(this); }

    bool eventFilter(QObject *alvo, QEvent *evento) override
    {
        if (evento->type() == QEvent::FontChange)
            fixar(static_cast<QPushButton *>(alvo));
        return false;
    }
};

} // namespace

int largura(int larguraDoTexto)
{
    return std::max(larguraDoTexto + 36, kMinima);
}

void aplicar(QPushButton *botao)
{
    fixar(botao);
    if (!botao->property("larguraPelaFonte").toBool()) {
        botao->setProperty("larguraPelaFonte", true);
        new SegueFonte(botao);
    }
}

} // namespace KitTela::LarguraBotao
