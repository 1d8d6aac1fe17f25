#include "spc_escolha_produtos.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ConsultaCreditoTelas {

namespace {

class EscolhaProdutosDialog : public QDialog
{
public:
    EscolhaProdutosDialog(QWidget *pai, const QList<ConsultaCredito::Produto> &produtos, bool podeAlterar,
                          UsarProduto usarCpf, UsarProduto usarCnpj)
        : QDialog(pai), m_podeAlterar(podeAlterar), m_usarCpf(std::move(usarCpf)), m_usarCnpj(std::move(usarCnpj))
    {
        setObjectName(QStringLiteral("escolhaProdutos"));
        setWindowTitle(QStringLiteral("Produtos liberados para o operador"));
        setModal(true);
        resize(520, 480);

        auto *layout = new QVBoxLayout(this);
        auto *explicacao = new QLabel(QStringLiteral("Escolha na lista e clique em \"Usar para CPF\" ou "
                                                     "\"Usar para CNPJ\". O preço de cada um é informado pela CDL."),
                                      this);
        explicacao->setObjectName(QStringLiteral("explicacao"));
        explicacao->setWordWrap(true);
        layout->addWidget(explicacao);

        m_tabela = new QTableWidget(int(produtos.size()), 2, this);
        m_tabela->setObjectName(QStringLiteral("tabelaProdutos"));
        m_tabela->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto")});
        m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
        m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_tabela->verticalHeader()->setVisible(false);
        m_tabela->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        m_tabela->horizontalHeader()->setStretchLastSection(true);
        for (int linha = 0; linha < produtos.size(); ++linha) {
            m_tabela->setItem(linha, 0, new QTableWidgetItem(produtos.at(linha).codigo));
            m_tabela->setItem(linha, 1, new QTableWidgetItem(produtos.at(linha).nome));
        }
        layout->addWidget(m_tabela, 1);

        auto *botoes = new QHBoxLayout;
        m_cpf = new QPushButton(QStringLiteral("Usar para CPF"), this);
        m_cpf->setObjectName(QStringLiteral("usarCpf"));
        m_cnpj = new QPushButton(QStringLiteral("Usar para CNPJ"), this);
        m_cnpj->setObjectName(QStringLiteral("usarCnpj"));
        auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
        fechar->setObjectName(QStringLiteral("fechar"));
        // Enter in the table must not pick a product behind the user's back.
        for (QPushButton *b : {m_cpf, m_cnpj, fechar})
            b->setAutoDefault(false);
        botoes->addWidget(m_cpf);
        botoes->addWidget(m_cnpj);
        botoes->addStretch(1);
        botoes->addWidget(fechar);
        layout->addLayout(botoes);

        connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { atualizarBotoes(); });
        connect(m_tabela->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { atualizarBotoes(); });
        connect(m_cpf, &QPushButton::clicked, this, [this] { usar(m_usarCpf); });
        connect(m_cnpj, &QPushButton::clicked, this, [this] { usar(m_usarCnpj); });
        connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
        atualizarBotoes();
    }

private:
    // The current row counts only while it is selected: focusing the table makes row 0 current
    // without selecting it, and a product the user cannot see chosen must not be usable.
    int linhaEscolhida() const
    {
        const int linha = m_tabela->currentRow();
        if (linha < 0 || !m_tabela->selectionModel()->isRowSelected(linha, QModelIndex()))
            return -1;
        return linha;
    }

    void atualizarBotoes()
    {
        const bool pode = m_podeAlterar && linhaEscolhida() >= 0;
        m_cpf->setEnabled(pode);
        m_cnpj->setEnabled(pode);
    }

    void usar(const UsarProduto &usarProduto)
    {
        const int linha = linhaEscolhida();
        if (!m_podeAlterar || linha < 0 || !usarProduto)
            return;
        const QTableWidgetItem *item = m_tabela->item(linha, 0);
        usarProduto(item ? item->text() : QString());
    }

    const bool m_podeAlterar;
    const UsarProduto m_usarCpf;
    const UsarProduto m_usarCnpj;
    QTableWidget *m_tabela = nullptr;
    QPushButton *m_cpf = nullptr;
    QPushButton *m_cnpj = nullptr;
};

} // namespace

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
