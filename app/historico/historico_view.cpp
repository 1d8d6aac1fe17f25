#include "historico/historico_view.h"

#include "compartilhado/arquivo_compartilhado.h"
#include "consultar/abrir_consulta.h"
#include "disposicao.h"
#include "historico/historico_modelo.h"
#include "kit_tela.h"
#include "sincronia/sincronia_regras.h"
#include "tela/colunas_tabela.h"
#include "titulo_tela.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTimer>

using namespace KitTela;
using namespace KitTela::Disposicao;

HistoricoView::HistoricoView(QWidget *parent) : QWidget(parent)
{
    auto *titulo = TituloTela::criar(QStringLiteral("Histórico"), this);
    introducao_ = rotulo(SincroniaRegras::introducaoDoHistorico(ArquivoCompartilhado::noAr()), this,
                         QStringLiteral("introducao"), Qt::AutoText);
    busca_ = campo(QStringLiteral("busca"), this, 360, QStringLiteral("parte do nome ou do CPF/CNPJ"));
    busca_->setClearButtonEnabled(true);
    contador_ = rotulo(QString(), this, QStringLiteral("contador"), Qt::AutoText, false);
    auto *procurar = new QLabel(QStringLiteral("Procurar:"), this);
    modelo_ = new HistoricoModelo(this);
    criarTabela();
    abrir_ = botao(QStringLiteral("Ver o resultado..."), QStringLiteral("abrir"), this, LarguraPeloTexto,
                   QStringLiteral("Abre a consulta escolhida na lista (com Salvar PDF)"));

    Coluna{titulo,
           introducao_,
           Linha{procurar, busca_, contador_, esticar()},
           Item(tabela_, 1),
           Linha{esticar(), abrir_, esticar()}}
        .aplicarEm(this);

    connect(busca_, &QLineEdit::textChanged, this, &HistoricoView::filtrar);
    connect(abrir_, &QPushButton::clicked, this, &HistoricoView::abrirSelecionada);
    connect(tabela_, &QTableView::doubleClicked, this, &HistoricoView::abrirSelecionada);
    connect(tabela_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &HistoricoView::atualizarBotao);
    // The shared archive's rows change without a consultation made here.
    connect(ArquivoCompartilhado::avisos(), &ArquivoCompartilhado::Avisos::listaMudou, this,
            &HistoricoView::acrescentarNovas);
    atualizarBotao();
}

void HistoricoView::criarTabela()
{
    tabela_ = new QTableView(this);
    tabela_->setObjectName(QStringLiteral("tabela"));
    tabela_->setModel(modelo_);
    tabela_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabela_->setSelectionMode(QAbstractItemView::SingleSelection);
    tabela_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabela_->verticalHeader()->setVisible(false);
    tabela_->horizontalHeader()->setStretchLastSection(true);
    tabela_->horizontalHeader()->setSortIndicatorShown(true);
    tabela_->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    tabela_->horizontalHeader()->setToolTip(
        QStringLiteral("Clique no título de uma coluna para ordenar por ela (clique de novo para inverter)"));
    // A click on a title sorts the model in memory; the model keeps the column and direction for the next read.
    tabela_->setSortingEnabled(true);
}

void HistoricoView::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    // Start-up never waits for the archive: it is read when the user first comes here.
    if (!modelo_->carregado())
        carregar();
}

void HistoricoView::carregar()
{
    introducao_->setText(SincroniaRegras::introducaoDoHistorico(ArquivoCompartilhado::noAr()));
    modelo_->recarregar();
    ColunasTabela::ajustar(tabela_);
    atualizarContador();
    atualizarBotao();
}

void HistoricoView::acrescentarNovas()
{
    if (!modelo_->carregado())
        return;
    introducao_->setText(SincroniaRegras::introducaoDoHistorico(ArquivoCompartilhado::noAr()));
    modelo_->acrescentarNovas();
    // The first rows of a list that was empty get their columns sized.
    ColunasTabela::ajustar(tabela_);
    atualizarContador();
    atualizarBotao();
}

void HistoricoView::filtrar()
{
    modelo_->filtrar(busca_->text());
    atualizarContador();
    atualizarBotao();
}

void HistoricoView::atualizarContador()
{
    const int n = modelo_->rowCount();
    contador_->setText(!modelo_->carregado() ? QString()
                        : n == 0              ? QStringLiteral("nenhuma consulta")
                                              : QStringLiteral("%1 consulta(s)").arg(n));
}

void HistoricoView::changeEvent(QEvent *evento)
{
    QWidget::changeEvent(evento);
    // Widths sized for the old letters would cut the titles; the user's own widths stay as they are.
    // Measured once the new letters have reached the header and the styles, from the event loop.
    if (evento->type() == QEvent::FontChange && !QSettings().contains(ColunasTabela::chave(tabela_))) {
        QTimer::singleShot(0, tabela_, [tabela = tabela_]() { tabela->resizeColumnsToContents(); });
    }
}

void HistoricoView::atualizarBotao()
{
    abrir_->setEnabled(tabela_->currentIndex().isValid());
}

void HistoricoView::abrirSelecionada()
{
    const QModelIndex atual = tabela_->currentIndex();
    if (!atual.isValid())
        return;
    AbrirConsulta::abrir(this, modelo_->idDaLinha(atual.row()), QStringLiteral("Histórico"));
}
