#pragma once

#include <QLayout>
#include <QMargins>
#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

class QBoxLayout;
class QFormLayout;
class QGroupBox;
class QSpacerItem;

// Lays a screen out the way it reads: `Coluna{ titulo, Linha{ rotulo, campo, esticar() }, ... }.aplicarEm(this)`.
// The widgets are made beforehand, with their parent and in Tab order; a node only places them. aplicarEm makes
// the layouts top down, each in place before its items go in, so a widget still without a parent gets the
// target's in the order written.
namespace KitTela::Disposicao {

class No;

// One entry of a column or a row: a widget (with its stretch factor and alignment), a spacer the screen keeps
// to resize later, a nested node, a group box with its node, a stretch or a fixed space. A null widget is
// left out, for what a screen shows only in some modes.
class Item
{
public:
    Item(QWidget *widget, int fator = 0, Qt::Alignment alinhamento = {});
    Item(QSpacerItem *espacador);
    Item(const No &no);

private:
    friend class No;
    friend Item esticar(int fator);
    friend Item espaco(int pixels);
    friend Item grupo(QGroupBox *caixa, const No &conteudo);
    enum class Tipo { Widget, Espacador, No, Grupo, Esticar, Espaco };
    Item(Tipo tipo, int valor) : tipo_(tipo), valor_(valor) {}

    Tipo tipo_;
    QWidget *widget_ = nullptr;
    QSpacerItem *espacador_ = nullptr;
    std::shared_ptr<const No> no_;
    int valor_ = 0;  // the stretch factor, or the space in pixels
    Qt::Alignment alinhamento_;
};

// A stretch (QBoxLayout::addStretch's factor, 0 unless said), a fixed space, and a group box laid out inside.
Item esticar(int fator = 0);
Item espaco(int pixels);
Item grupo(QGroupBox *caixa, const No &conteudo);

// One row of a form: a text whose label gets the field as its buddy (no label when the text is empty), or
// one widget across both columns. A row with a null field is left out.
class Par
{
public:
    Par(const QString &rotulo, QWidget *campo) : rotulo_(rotulo), campo_(campo) {}
    Par(QWidget *linhaInteira) : campo_(linhaInteira), inteira_(true) {}

private:
    friend class No;
    QString rotulo_;
    QWidget *campo_ = nullptr;
    bool inteira_ = false;
};

// What Coluna, Linha and Formulario share: their entries, margins and spacing (the style's unless set).
class No
{
public:
    // Makes the layouts on `alvo`, which must have none yet and becomes the parent of every widget.
    void aplicarEm(QWidget *alvo) const;

    No &margens(int esquerda, int topo, int direita, int baixo);
    No &margens(int todas) { return margens(todas, todas, todas, todas); }
    No &espacamento(int pixels);
    // Hands over the layout made, for a screen that adds to it later.
    template<class L>
    No &guardarEm(L **destino)
    {
        static_assert(std::is_base_of<QLayout, L>::value, "guardarEm takes a layout");
        guardar_ = [destino](QLayout *feito) { *destino = qobject_cast<L *>(feito); };
        return *this;
    }

protected:
    enum class Tipo { Coluna, Linha, Formulario };
    No(Tipo tipo, std::initializer_list<Item> itens, std::initializer_list<Par> pares = {});

    std::optional<Qt::Alignment> alinhamentoDosRotulos_;
    bool camposNoTamanho_ = false;

private:
    // On `alvo` when given, else appended to `pai`.
    void fazer(QWidget *alvo, QBoxLayout *pai) const;
    void preencher(QBoxLayout *caixa) const;
    void preencher(QFormLayout *formulario) const;

    Tipo tipo_;
    std::vector<Item> itens_;
    std::vector<Par> pares_;
    std::optional<QMargins> margens_;
    std::optional<int> espacamento_;
    std::function<void(QLayout *)> guardar_;
};

// Top to bottom.
class Coluna : public No
{
public:
    Coluna(std::initializer_list<Item> itens) : No(Tipo::Coluna, itens) {}
};

// Left to right.
class Linha : public No
{
public:
    Linha(std::initializer_list<Item> itens) : No(Tipo::Linha, itens) {}
};

// Label and field pairs, one under the other.
class Formulario : public No
{
public:
    Formulario(std::initializer_list<Par> pares) : No(Tipo::Formulario, {}, pares) {}

    Formulario &rotulosAlinhados(Qt::Alignment alinhamento);
    // Fields at their size hint rather than stretched across the form.
    Formulario &camposNoTamanho();
};

} // namespace KitTela::Disposicao
