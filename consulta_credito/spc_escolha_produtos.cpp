/*
 * Shows a modal table of product codes and names and passes the code of the selected row to one of
 * two callbacks, one per "Usar" button. escolherProdutos creates the dialog on the heap under
 * `pai`, runs exec() and then deletes it through a QPointer. Inside the dialog, both
 * selection-model signals feed atualizarBotoes. It enables the buttons only when podeAlterar_ is
 * set and linhaEscolhida finds a current row that is also selected. usar repeats the same checks
 * before calling back, and "Fechar" rejects the dialog, which ends exec().
 */
#include "spc_escolha_produtos.h"

#include "disposicao.h"
#include "kit_tela.h"

#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

using namespace KitTela;
using namespace KitTela::Disposicao;

namespace ConsultaCreditoTelas {

namespace {

// Owns the table and the two "Usar" buttons; the permission and both callbacks are fixed at
// construction and never change.
class EscolhaProdutosDialog : public QDialog
{
public:
    // Widgets are created before the connects, because the connects read tabela_'s selection model
    // and the cpf_ and cnpj_ pointers; the final atualizarBotoes call sets the starting state,
    // disabled until a row is selected.
    EscolhaProdutosDialog(QWidget *pai, const QList<ConsultaCredito::Produto> &produtos, bool podeAlterar,
                          UsarProduto usarCpf, UsarProduto usarCnpj)
        : QDialog(pai), podeAlterar_(podeAlterar), usarCpf_(std::move(usarCpf)), usarCnpj_(std::move(usarCnpj))
    {
        setObjectName(QStringLiteral("escolhaProdutos"));
        setWindowTitle(QStringLiteral("Produtos liberados para o operador"));
        setModal(true);
        resize(520, 480);

        auto *explicacao = rotulo(QStringLiteral("Escolha na lista e clique em \"Usar para CPF\" ou \"Usar para "
                                                 "CNPJ\". O preço de cada um é informado pela CDL."),
                                  this, QStringLiteral("explicacao"), Qt::AutoText);
        // Sets tabela_, which the layout and the selection-model connects below dereference, so it
        // has to run before them.
        criarTabela(produtos);
        // Enter in the table must not pick a product behind the user's back.
        cpf_ = botao(QStringLiteral("Usar para CPF"), QStringLiteral("usarCpf"), this, ForaDoEnter);
        cnpj_ = botao(QStringLiteral("Usar para CNPJ"), QStringLiteral("usarCnpj"), this, ForaDoEnter);
        auto *fechar = botao(QStringLiteral("Fechar"), QStringLiteral("fechar"), this, ForaDoEnter);

        Coluna{explicacao, Item(tabela_, 1), Linha{cpf_, cnpj_, esticar(1), fechar}}.aplicarEm(this);

        // Both signals are watched because a row can become current without a selection change and
        // the other way round, and linhaEscolhida needs both to agree.
        connect(tabela_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { atualizarBotoes(); });
        connect(tabela_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { atualizarBotoes(); });
        connect(cpf_, &QPushButton::clicked, this, [this] { usar(usarCpf_); });
        connect(cnpj_, &QPushButton::clicked, this, [this] { usar(usarCnpj_); });
        // Only this button ends exec() in escolherProdutos; the "Usar" buttons call back and leave
        // the dialog open.
        connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
        atualizarBotoes();
    }

private:
    // One row per product, with the code in column 0 and the name in column 1; usar reads the code
    // back from column 0, so the column order matters. Read-only cells and single-row selection
    // leave at most one chosen row. An empty list gives a table with no rows, and the buttons then
    // stay disabled.
    void criarTabela(const QList<ConsultaCredito::Produto> &produtos)
    {
        tabela_ = new QTableWidget(int(produtos.size()), 2, this);
        tabela_->setObjectName(QStringLiteral("tabelaProdutos"));
        tabela_->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto")});
        tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
        tabela_->setSelectionMode(QAbstractItemView::SingleSelection);
        tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tabela_->verticalHeader()->setVisible(false);
        tabela_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        tabela_->horizontalHeader()->setStretchLastSection(true);
        for (int linha = 0; linha < produtos.size(); ++linha) {
            tabela_->setItem(linha, 0, new QTableWidgetItem(produtos.at(linha).codigo));
            tabela_->setItem(linha, 1, new QTableWidgetItem(produtos.at(linha).nome));
        }
    }

    // The current row counts only while it is selected: focusing the table makes row 0 current
    // without selecting it, and a product the user cannot see chosen must not be usable.
    int linhaEscolhida() const
    {
        const int linha = tabela_->currentRow();
        if (linha < 0 || !tabela_->selectionModel()->isRowSelected(linha, QModelIndex()))
            return -1;
        return linha;
    }

    // Both buttons share one state: enabled only with permission to change and a row the user can
    // see selected.
    void atualizarBotoes()
    {
        const bool pode = podeAlterar_ && linhaEscolhida() >= 0;
        cpf_->setEnabled(pode);
        cnpj_->setEnabled(pode);
    }

    // Checks again instead of trusting the button state, and does nothing when the callback is
    // empty. A missing cell passes an empty code.
    void usar(const UsarProduto &usarProduto)
    {
        const int linha = linhaEscolhida();
        if (!podeAlterar_ || linha < 0 || !usarProduto)
            return;
        const QTableWidgetItem *item = tabela_->item(linha, 0);
        usarProduto(item ? item->text() : QString());
    }

    const bool podeAlterar_;
    const UsarProduto usarCpf_;
    const UsarProduto usarCnpj_;
    QTableWidget *tabela_ = nullptr;
    QPushButton *cpf_ = nullptr;
    QPushButton *cnpj_ = nullptr;
};

} // namespace

// exec() blocks until the dialog is rejected. If the parent destroyed the dialog meanwhile, the
// QPointer is null, and deleting its null data() does nothing.
void escolherProdutos(QWidget *pai, const QList<ConsultaCredito::Produto> &produtos, bool podeAlterar,
                      UsarProduto usarCpf, UsarProduto usarCnpj)
{
    // On the heap: should the panel go away during exec(), it takes the picker with it.
    QPointer<EscolhaProdutosDialog> dialogo =
        new EscolhaProdutosDialog(pai, produtos, podeAlterar, std::move(usarCpf), std::move(usarCnpj));
    dialogo->exec();
    delete dialogo.data();
}

} // namespace ConsultaCreditoTelas
