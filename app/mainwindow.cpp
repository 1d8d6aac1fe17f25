#include "mainwindow.h"

#include "atalhos.h"
#include "cfg_app.h"
#include "configuracoes_view.h"
#include "consultar_view.h"
#include "db_local.h"
#include "gui_tema.h"
#include "historico_view.h"
#include "sobre_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tarvela"));
    resize(1000, 680);

    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    painelLateral_ = new QWidget(central);
    painelLateral_->setObjectName(QStringLiteral("painelLateral"));
    painelLateral_->setFixedWidth(200);
    layoutLateral_ = new QVBoxLayout(painelLateral_);
    botoes_ = new QButtonGroup(this);
    botoes_->setExclusive(true);
    telas_ = new QStackedWidget(central);
    telas_->setObjectName(QStringLiteral("telas"));
    layout->addWidget(painelLateral_);
    layout->addWidget(telas_, 1);
    setCentralWidget(central);

    auto *marca = new QLabel(painelLateral_);
    marca->setTextFormat(Qt::RichText);
    marca->setAlignment(Qt::AlignCenter);
    marca->setText(QStringLiteral("<b style='font-size:20px'>Tarvela</b><br><span style='font-size:11px'>por Brivel</span>"));
    layoutLateral_->addWidget(marca);
    layoutLateral_->addSpacing(12);
    posicaoDoProximoBotao_ = layoutLateral_->count();

    layoutLateral_->addStretch();
    auto *sobre = new QPushButton(QStringLiteral("Sobre"), painelLateral_);
    sobre->setMinimumHeight(34);
    connect(sobre, &QPushButton::clicked, this, [this] {
        SobreDialog dialogo(this);
        dialogo.exec();
    });
    layoutLateral_->addWidget(sobre);
    auto *sair = new QPushButton(QStringLiteral("Sair"), painelLateral_);
    sair->setMinimumHeight(34);
    connect(sair, &QPushButton::clicked, this, &QWidget::close);
    layoutLateral_->addWidget(sair);

    // The screens, each with its button, in the order of the side panel.
    consultar_ = new ConsultarView;
    const int telaConsultar = adicionarTela(QStringLiteral("Consultar"), consultar_);
    auto *historico = new HistoricoView;
    adicionarTela(QStringLiteral("Histórico"), historico);
    auto *configuracoes = new ConfiguracoesView;
    const int telaConfiguracoes = adicionarTela(QStringLiteral("Configurações"), configuracoes);

    connect(consultar_, &ConsultarView::consultaGravada, historico, &HistoricoView::acrescentarNovas);
    connect(consultar_, &ConsultarView::irParaConfiguracoes, this,
            [this, telaConfiguracoes] { mostrarTela(telaConfiguracoes); });
    connect(configuracoes, &ConfiguracoesView::spcMudou, consultar_, &ConsultarView::atualizar);
    connect(configuracoes, &ConfiguracoesView::aparenciaEscolhida, this, &MainWindow::aplicarTema);

    mostrarTela(telaConsultar);

    // Nothing stored means the catalogue's default; -1 takes the stored letter size.
    const QString tema = CfgApp::tema();
    aplicarTema(tema.isEmpty() ? Tema::temaPadrao() : tema, -1);

    // The document field takes the first keystrokes.
    consultar_->setFocus();

    Atalhos::criarNaPrimeiraVez();
}

int MainWindow::adicionarTela(const QString &texto, QWidget *tela)
{
    const int indice = telas_->addWidget(tela);
    auto *botao = new QPushButton(texto, painelLateral_);
    botao->setCheckable(true);
    botao->setMinimumHeight(34);
    botoes_->addButton(botao, indice);
    connect(botao, &QPushButton::clicked, this, [this, indice] { mostrarTela(indice); });
    layoutLateral_->insertWidget(posicaoDoProximoBotao_++, botao);
    return indice;
}

void MainWindow::mostrarTela(int indice)
{
    if (QAbstractButton *botao = botoes_->button(indice))
        botao->setChecked(true);
    telas_->setCurrentIndex(indice);
}

void MainWindow::closeEvent(QCloseEvent *evento)
{
    QString erro;
    if (!DbLocal::backupDoDia(&erro))
        qWarning().noquote() << "[Backup]" << erro;
    evento->accept();
}
