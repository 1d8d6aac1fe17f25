#include "historico/historico_view.h"

#include "consultar/abrir_consulta.h"
#include "compartilhado/arquivo_compartilhado.h"
#include "tela/colunas_tabela.h"
#include "historico/historico_modelo.h"
#include "largura_botao.h"
#include "sincronia/sincronia_regras.h"
#include "titulo_tela.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

HistoricoView::HistoricoView(QWidget *parent)
    : QWidget(parent)
{
    auto *titulo = KitTela::TituloTela::criar(QStringLiteral("Histórico"), this);

    m_introducao = new QLabel(SincroniaRegras::introducaoDoHistorico(ArquivoCompartilhado::noAr()), this);
    m_introducao->setObjectName(QStringLiteral("introducao"));
    m_introducao->setWordWrap(true);

    m_busca = new QLineEdit(this);
    m_busca->setObjectName(QStringLiteral("busca"));
    m_busca->setPlaceholderText(QStringLiteral("parte do nome ou do CPF/CNPJ"));
    m_busca->setClearButtonEnabled(true);
    m_busca->setMaximumWidth(360);
    m_contador = new QLabel(this);
    m_contador->setObjectName(QStringLiteral("contador"));
    auto *linhaBusca = new QHBoxLayout;
    linhaBusca->addWidget(new QLabel(QStringLiteral("Procurar:"), this));
    linhaBusca->addWidget(m_busca);
    linhaBusca->addWidget(m_contador);
    linhaBusca->addStretch();

    m_modelo = new HistoricoModelo(this);
    m_tabela = new QTableView(this);
    m_tabela->setObjectName(QStringLiteral("tabela"));
    m_tabela->setModel(m_modelo);
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabela->verticalHeader()->setVisible(false);
    m_tabela->horizontalHeader()->setStretchLastSection(true);
    m_tabela->horizontalHeader()->setSortIndicatorShown(true);
    m_tabela->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    m_tabela->horizontalHeader()->setToolTip(
        QStringLiteral("Clique no título de uma coluna para ordenar por ela (clique de novo para inverter)"));
    // A click on a title sorts the model in memory; the model keeps the column and direction for the next read.
    m_tabela->setSortingEnabled(true);

    m_abrir = new QPushButton(QStringLiteral("Ver o resultado..."), this);
    m_abrir->setObjectName(QStringLiteral("abrir"));
    m_abrir->setToolTip(QStringLiteral("Abre a consulta escolhida na lista (com Salvar PDF)"));
    KitTela::LarguraBotao::aplicar(m_abrir);
    auto *linhaBotao = new QHBoxLayout;
    linhaBotao->addStretch();
    linhaBotao->addWidget(m_abrir);
    linhaBotao->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titulo);
    layout->addWidget(m_introducao);
    layout->addLayout(linhaBusca);
    layout->addWidget(m_tabela, 1);
    layout->addLayout(linhaBotao);

    connect(m_busca, &QLineEdit::textChanged, this, &HistoricoView::filtrar);
    connect(m_abrir, &QPushButton::clicked, this, &HistoricoView::abrirSelecionada);
    connect(m_tabela, &QTableView::doubleClicked, this, &HistoricoView::abrirSelecionada);
    connect(m_tabela->selectionModel(), &QItemSelectionModel::selectionChanged, this, &HistoricoView::atualizarBotao);
    // The shared archive's rows change without a consultation made here.
    connect(ArquivoCompartilhado::avisos(), &ArquivoCompartilhado::Avisos::listaMudou, this,
            &HistoricoView::acrescentarNovas);
    atualizarBotao();
}

void HistoricoView::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Start-up never waits for the archive: it is read when the user first comes here.
    if (!m_modelo->carregado())
        carregar();
}

void HistoricoView::carregar()
{
    m_introducao->setText(SincroniaRegras::introducaoDoHistorico(ArquivoCompartilhado::noAr()));
    m_modelo->recarregar();
    ColunasTabela::ajustar(m_tabela);
    atualizarContador();
    atualizarBotao();
}

void HistoricoView::acrescentarNovas()
{
    if (!m_modelo->carregado())
        return;
    m_introducao->setText(SincroniaRegras::introducaoDoHistorico(ArquivoCompartilhado::noAr()));
    m_modelo->acrescentarNovas();
    // The first rows of a list that was empty get their columns sized.
    ColunasTabela::ajustar(m_tabela);
    atualizarContador();
    atualizarBotao();
}

void HistoricoView::filtrar()
{
    m_modelo->filtrar(m_busca->text());
    atualizarContador();
    atualizarBotao();
}

void HistoricoView::atualizarContador()
{
    const int n = m_modelo->rowCount();
    m_contador->setText(!m_modelo->carregado() ? QString()
                        : n == 0              ? QStringLiteral("nenhuma consulta")
                                              : QStringLiteral("%1 consulta(s)").arg(n));
}

void HistoricoView::changeEvent(QEvent *evento)
{
    QWidget::changeEvent(evento);
    // Widths sized for the old letters would cut the titles; the user's own widths stay as they are.
    // Measured once the new letters have reached the header and the styles, from the event loop.
    if (evento->type() == QEvent::FontChange && !QSettings().contains(ColunasTabela::chave(m_tabela))) {
        QTimer::singleShot(0, m_tabela, [tabela = m_tabela]() { tabela->resizeColumnsToContents(); });
    }
}

void HistoricoView::atualizarBotao()
{
    m_abrir->setEnabled(m_tabela->currentIndex().isValid());
}

void HistoricoView::abrirSelecionada()
{
    const QModelIndex atual = m_tabela->currentIndex();
    if (!atual.isValid())
        return;
    AbrirConsulta::abrir(this, m_modelo->idDaLinha(atual.row()), QStringLiteral("Histórico"));
}
