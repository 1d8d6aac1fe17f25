/*
 * Builds the main window from a fixed 200-pixel side panel of checkable buttons beside a stack of
 * screens. Each button's id in the exclusive group equals its screen's stack index, so mostrarTela
 * can check the button and switch the screen in one step. The side panel must exist before the
 * screens, because adicionarTela inserts at the layout position criarPainelLateral records. The
 * theme is applied after the stack exists because it styles the stack. A 30-second timer polls the
 * e-mail confirmation, and closing is refused while the inactivity lock is on.
 */
#include "mainwindow.h"

#include "arquivo/db_local.h"
#include "atalhos.h"
#include "base/cfg_app.h"
#include "base/enderecos.h"
#include "bloqueio_inatividade.h"
#include "botao_versao_nova.h"
#include "cadastro/ativacao.h"
#include "cadastro/meu_cadastro_regras.h"
#include "cadastro/meu_cadastro_view.h"
#include "configuracoes/configuracoes_view.h"
#include "consultar/consultar_view.h"
#include "disposicao.h"
#include "historico/historico_view.h"
#include "kit_tela.h"
#include "sincronia/sincronia_arquivo.h"
#include "sobre_dialog.h"
#include "tela/gui_tema.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDebug>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace KitTela;
using namespace KitTela::Disposicao;

namespace {

// The side panel's buttons, except the registration one, whose height follows its text.
constexpr int kAlturaDosBotoes = 34;

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Tarvela"));
    resize(1000, 680);

    auto *central = new QWidget(this);
    painelLateral_ = new QWidget(central);
    painelLateral_->setObjectName(QStringLiteral("painelLateral"));
    painelLateral_->setFixedWidth(200);
    botoes_ = new QButtonGroup(this);
    botoes_->setExclusive(true);
    telas_ = new QStackedWidget(central);
    telas_->setObjectName(QStringLiteral("telas"));
    Linha{painelLateral_, Item(telas_, 1)}.margens(0).espacamento(0).aplicarEm(central);
    setCentralWidget(central);
    // criarTelas uses layoutLateral_, posicaoDoProximoBotao_ and botaoCadastro_, which are all set
    // by the call above, so this order cannot be swapped.
    criarPainelLateral();
    criarTelas();

    // Nothing stored means the catalogue's default; -1 takes the stored letter size.
    const QString tema = CfgApp::tema();
    aplicarTema(tema.isEmpty() ? Tema::temaPadrao() : tema, -1);

    // The timer's lambda and the new-version button both use this manager, and as the window's
    // child it is deleted with it.
    rede_ = new QNetworkAccessManager(this);
    iniciarConsultaDoEmail();
    atualizarSituacao();

    // The document field takes the first keystrokes.
    consultar_->setFocus();

    // Closing through close() lets a refused close stop the update.
    const BrivelVersao::Programa programa{QStringLiteral("tarvela"), QStringLiteral("Tarvela"), Enderecos::versao};
    statusBar()->insertPermanentWidget(
        0, new BrivelVersao::BotaoVersaoNova(rede_, programa, [this] { return close(); }, this), 0);
    // SincroniaArquivo is parented to the window and runs its own rounds; only its label goes into
    // the status bar.
    statusBar()->addWidget((new SincroniaArquivo(this))->rotulo());

    Atalhos::criarNaPrimeiraVez();
}

void MainWindow::criarPainelLateral()
{
    auto *marca = rotulo(QStringLiteral("<b style='font-size:20px'>Tarvela</b><br><span style='font-size:11px'>por "
                                        "Brivel</span>"),
                         painelLateral_, QString(), Qt::RichText, false);
    marca->setAlignment(Qt::AlignCenter);
    botaoCadastro_ = botao(QString(), QStringLiteral("botaoCadastro"), painelLateral_, {},
                           QStringLiteral("O cadastro é gratuito e opcional: dá o login com senha e o "
                                          "\"Esqueci minha senha\""));
    botaoCadastro_->setCheckable(true);
    botaoCadastro_->setMinimumHeight(48);
    auto *sobre = botao(QStringLiteral("Sobre"), QString(), painelLateral_);
    sobre->setMinimumHeight(kAlturaDosBotoes);
    connect(sobre, &QPushButton::clicked, this, [this] {
        SobreDialog dialogo(this);
        dialogo.exec();
    });
    auto *sair = botao(QStringLiteral("Sair"), QString(), painelLateral_);
    sair->setMinimumHeight(kAlturaDosBotoes);
    connect(sair, &QPushButton::clicked, this, &QWidget::close);

    Coluna{marca, espaco(12), esticar(), botaoCadastro_, espaco(8), sobre, sair}
        .guardarEm(&layoutLateral_)
        .aplicarEm(painelLateral_);
    // adicionarTela puts the navigation buttons under the brand and its space, above the stretch.
    posicaoDoProximoBotao_ = layoutLateral_->indexOf(marca) + 2;
}

void MainWindow::criarTelas()
{
    // The screens, each with its button, in the order of the side panel.
    consultar_ = new ConsultarView;
    // adicionarTela returns the stack index: 0 for Consultar, 1 for Histórico, 2 for
    // Configurações.
    const int telaConsultar = adicionarTela(QStringLiteral("Consultar"), consultar_);
    auto *historico = new HistoricoView;
    adicionarTela(QStringLiteral("Histórico"), historico);
    auto *configuracoes = new ConfiguracoesView;
    const int telaConfiguracoes = adicionarTela(QStringLiteral("Configurações"), configuracoes);
    meuCadastro_ = new MeuCadastroView;
    // The registration screen gets index 3 but no new button, because its button already sits
    // below the stretch; it is only added to the group with that same id.
    const int telaCadastro = telas_->addWidget(meuCadastro_);
    botoes_->addButton(botaoCadastro_, telaCadastro);
    connect(botaoCadastro_, &QPushButton::clicked, this, [this, telaCadastro] { mostrarTela(telaCadastro); });

    connect(consultar_, &ConsultarView::consultaGravada, historico, &HistoricoView::acrescentarNovas);
    connect(consultar_, &ConsultarView::irParaConfiguracoes, this,
            [this, telaConfiguracoes] { mostrarTela(telaConfiguracoes); });
    connect(configuracoes, &ConfiguracoesView::spcMudou, consultar_, &ConsultarView::atualizar);
    connect(configuracoes, &ConfiguracoesView::aparenciaEscolhida, this, &MainWindow::aplicarTema);
    // A registration change reloads the settings screen and redoes the side button's text and
    // height.
    connect(meuCadastro_, &MeuCadastroView::cadastroMudou, this, [this, configuracoes] {
        configuracoes->carregar();
        atualizarSituacao();
    });

    mostrarTela(telaConsultar);
}

void MainWindow::iniciarConsultaDoEmail()
{
    // While a confirmation is pending, the service is asked every 30 s; otherwise nothing is sent.
    auto *consultaEmail = new QTimer(this);
    consultaEmail->setObjectName(QStringLiteral("consultaEmail"));
    consultaEmail->setInterval(30000);
    connect(consultaEmail, &QTimer::timeout, this, [this] {
        if (!Ativacao::emailPendente())
            return;
        // The reply may arrive after the window is gone, and the QPointer then turns the callback
        // into a no-op.
        QPointer<MainWindow> eu(this);
        Ativacao::consultarEmail(rede_, [eu](bool confirmado) {
            // Only a confirmed address changes anything: the registration screen reloads and the
            // side button follows the new state.
            if (!eu || !confirmado)
                return;
            eu->meuCadastro_->carregar();
            eu->atualizarSituacao();
        });
    });
    consultaEmail->start();
}

int MainWindow::adicionarTela(const QString &texto, QWidget *tela)
{
    const int indice = telas_->addWidget(tela);
    auto *botao = new QPushButton(texto, painelLateral_);
    botao->setCheckable(true);
    botao->setMinimumHeight(kAlturaDosBotoes);
    botoes_->addButton(botao, indice);
    connect(botao, &QPushButton::clicked, this, [this, indice] { mostrarTela(indice); });
    layoutLateral_->insertWidget(posicaoDoProximoBotao_++, botao);
    return indice;
}

void MainWindow::atualizarSituacao()
{
    const MeuCadastroRegras::BotaoLateral botao = MeuCadastroRegras::botaoLateral(MeuCadastroRegras::situacaoAtual());
    botaoCadastro_->setText(botao.texto);
    // The height comes with the text from the rules, so a label on more lines can get a taller
    // button.
    botaoCadastro_->setMinimumHeight(botao.altura);
}

void MainWindow::mostrarTela(int indice)
{
    // An index with no button in the group still switches the screen; when there is a button, the
    // exclusive group unchecks the others.
    if (QAbstractButton *botao = botoes_->button(indice))
        botao->setChecked(true);
    telas_->setCurrentIndex(indice);
}

void MainWindow::closeEvent(QCloseEvent *evento)
{
    // Sair, the window's own close and the version button's close() all end here, so while the
    // window is locked it stays open and no backup is taken.
    if (BrivelAcesso::BloqueioInatividade::instancia()->estaBloqueado()) {
        evento->ignore();
        return;
    }
    QString erro;
    // A failed backup is only logged, and the window still closes.
    if (!DbLocal::backupDoDia(&erro))
        qWarning().noquote() << "[Backup]" << erro;
    evento->accept();
}
