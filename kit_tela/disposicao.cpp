/*
 * Builds Qt layouts from a declarative tree of nodes and items. aplicarEm installs the root node's
 * layout on the target widget. fazer then recurses: each nested node makes its own layout and
 * appends it to its parent box before its own items go in. Box nodes place widgets, spacers,
 * stretches, fixed spaces and group boxes in the order written, and form nodes add label and field
 * rows. Margins, spacing and the guardarEm callback are applied per node, once its layout exists.
 */
#include "disposicao.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpacerItem>
#include <QWidget>

namespace KitTela::Disposicao {

Item::Item(QWidget *widget, int fator, Qt::Alignment alinhamento)
    : tipo_(Tipo::Widget), widget_(widget), valor_(fator), alinhamento_(alinhamento)
{
}

Item::Item(QSpacerItem *espacador) : tipo_(Tipo::Espacador), espacador_(espacador) {}

// The node is copied into a shared_ptr, so an Item stays cheap to copy through initializer lists
// and later changes to the argument are not seen.
Item::Item(const No &no) : tipo_(Tipo::No), no_(std::make_shared<No>(no)) {}

Item esticar(int fator)
{
    return Item(Item::Tipo::Esticar, fator);
}

Item espaco(int pixels)
{
    return Item(Item::Tipo::Espaco, pixels);
}

Item grupo(QGroupBox *caixa, const No &conteudo)
{
    // Starts as a node item to get the shared copy of the content, then becomes a Grupo holding
    // the box; preencher lays the content out on the box and then adds the box itself.
    Item item(conteudo);
    item.tipo_ = Item::Tipo::Grupo;
    item.widget_ = caixa;
    return item;
}

No::No(Tipo tipo, std::initializer_list<Item> itens, std::initializer_list<Par> pares)
    : tipo_(tipo), itens_(itens), pares_(pares)
{
}

No &No::margens(int esquerda, int topo, int direita, int baixo)
{
    margens_ = QMargins(esquerda, topo, direita, baixo);
    return *this;
}

No &No::espacamento(int pixels)
{
    espacamento_ = pixels;
    return *this;
}

Formulario &Formulario::rotulosAlinhados(Qt::Alignment alinhamento)
{
    alinhamentoDosRotulos_ = alinhamento;
    return *this;
}

Formulario &Formulario::camposNoTamanho()
{
    camposNoTamanho_ = true;
    return *this;
}

void No::aplicarEm(QWidget *alvo) const
{
    fazer(alvo, nullptr);
}

void No::fazer(QWidget *alvo, QBoxLayout *pai) const
{
    QLayout *feito = nullptr;
    if (tipo_ == Tipo::Formulario)
        feito = new QFormLayout;
    else if (tipo_ == Tipo::Coluna)
        feito = new QVBoxLayout;
    else
        feito = new QHBoxLayout;
    // In place before the items go in: each widget is reparented as it is added.
    if (alvo)
        alvo->setLayout(feito);
    else
        pai->addLayout(feito);
    // Set only when margens() or espacamento() was called; otherwise the layout keeps the style's
    // values.
    if (margens_)
        feito->setContentsMargins(*margens_);
    if (espacamento_)
        feito->setSpacing(*espacamento_);
    if (tipo_ == Tipo::Formulario)
        preencher(static_cast<QFormLayout *>(feito));
    else
        preencher(static_cast<QBoxLayout *>(feito));
    // Runs after the items are in, so a layout handed out through guardarEm arrives already
    // filled.
    if (guardar_)
        guardar_(feito);
}

void No::preencher(QBoxLayout *caixa) const
{
    for (const Item &item : itens_) {
        if (item.tipo_ == Item::Tipo::Widget && !item.widget_)
            continue;
        switch (item.tipo_) {
        case Item::Tipo::Widget:
            caixa->addWidget(item.widget_, item.valor_, item.alinhamento_);
            break;
        case Item::Tipo::Espacador:
            caixa->addSpacerItem(item.espacador_);
            break;
        case Item::Tipo::No:
            item.no_->fazer(nullptr, caixa);
            break;
        case Item::Tipo::Grupo:
            // The group's node uses the box as its target, so its widgets are reparented to the
            // box; only afterwards is the box added to this row or column.
            item.no_->fazer(item.widget_, nullptr);
            caixa->addWidget(item.widget_);
            break;
        case Item::Tipo::Esticar:
            caixa->addStretch(item.valor_);
            break;
        case Item::Tipo::Espaco:
            caixa->addSpacing(item.valor_);
            break;
        }
    }
}

void No::preencher(QFormLayout *formulario) const
{
    // Only applied when rotulosAlinhados was called, so forms without it keep the style's label
    // alignment.
    if (alinhamentoDosRotulos_)
        formulario->setLabelAlignment(*alinhamentoDosRotulos_);
    if (camposNoTamanho_)
        formulario->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    for (const Par &par : pares_) {
        if (!par.campo_)
            continue;
        // A full-width row has no label text at all; the two-argument addRow makes the label from
        // the text.
        if (par.inteira_)
            formulario->addRow(par.campo_);
        else
            formulario->addRow(par.rotulo_, par.campo_);
    }
}

} // namespace KitTela::Disposicao
