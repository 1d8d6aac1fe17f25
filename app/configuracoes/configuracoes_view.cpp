#include "configuracoes/configuracoes_view.h"

#include "compartilhado/arquivo_compartilhado.h"

#include "tela/aparencia.h"
#include "base/cfg_app.h"
#include "base/pasta_privada.h"
#include "configuracoes/configuracoes_acesso.h"
#include "configuracoes/configuracoes_regras.h"
#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "tela/gui_tema.h"
#include "tela/largura_botao.h"
#include "configuracoes/parte_arquivo_compartilhado.h"
#include "spc_configuracao.h"
#include "tela/titulo_tela.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

QLabel *rotuloRico(const QString &texto, QWidget *pai)
{
    auto *rotulo = new QLabel(texto, pai);
    rotulo->setTextFormat(Qt::RichText);
    rotulo->setWordWrap(true);
    return rotulo;
}

QPushButton *botaoDoFormulario(const QString &texto, const QString &nome, QWidget *pai)
{
    auto *botao = new QPushButton(texto, pai);
    botao->setObjectName(nome);
    LarguraBotao::aplicar(botao);
    return botao;
}

} // namespace

ConfiguracoesView::ConfiguracoesView(QWidget *parent) : QWidget(parent)
{
    auto *externo = new QVBoxLayout(this);
    externo->setContentsMargins(0, 0, 0, 0);
    auto *rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("rolagem"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    externo->addWidget(rolagem);

    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("pagina"));
    auto *layout = new QVBoxLayout(pagina);

    auto *titulo = criarTituloDeTela(QStringLiteral("Configurações"), pagina);
    layout->addWidget(titulo);

    auto *subtitulo = new QLabel(
        QStringLiteral("O seu operador do SPC, a aparência do Tarvela neste computador e onde ficam os seus dados."),
        pagina);
    subtitulo->setObjectName(QStringLiteral("subtitulo"));
    subtitulo->setWordWrap(true);
    layout->addWidget(subtitulo);

    auto *grupoSpc = new QGroupBox(QStringLiteral("SPC Brasil (pela CDL da sua cidade)"), pagina);
    grupoSpc->setObjectName(QStringLiteral("grupoSpc"));
    auto *layoutSpc = new QVBoxLayout(grupoSpc);
    ConsultaCreditoTelas::Armazem armazem;
    armazem.ler = [] { return Consultas::config(); };
    // The panel is a child of this screen, so it never outlives it.
    armazem.salvar = [this](const ConsultaCredito::Config &config, QString *erro) {
        const bool ok = Consultas::salvarConfig(config, erro);
        if (ok)
            Q_EMIT spcMudou();
        return ok;
    };
    spc_ = new ConsultaCreditoTelas::Configuracao(
        armazem,
        QStringLiteral("O login é o da <b>CDL da sua cidade</b>: o código do operador e a <b>senha de WebService</b> "
                       "(diferente da senha do site do SPC; peça à CDL). Os produtos de CPF e de CNPJ também são os "
                       "que a CDL liberou; o botão <b>Ver os produtos liberados...</b> mostra a lista. Cada consulta "
                       "é cobrada pela CDL."),
        grupoSpc);
    layoutSpc->addWidget(spc_);
    layout->addWidget(grupoSpc);

    // The groups edited by Alterar/Cancelar/Salvar, in the order they are shown.
    gruposDoFormulario_ = new QVBoxLayout;
    gruposDoFormulario_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(gruposDoFormulario_);
    adicionarParte(criarAparencia(),
                   {[this] {
                        tema_->setCurrentIndex(std::max(0, tema_->findData(ConfiguracoesRegras::temaSalvo())));
                        tamanho_->setCurrentIndex(
                            std::max(0, tamanho_->findData(Aparencia::tamanhoGuardado())));
                    },
                    nullptr,
                    [this] {
                        const QString tema = temaEscolhido();
                        const int tamanho = tamanhoEscolhido();
                        CfgApp::salvarTema(tema);
                        CfgApp::salvar(QStringLiteral("tamanho_letra"), QString::number(tamanho));
                        Q_EMIT aparenciaEscolhida(tema, tamanho);
                    },
                    [this](bool travado) {
                        tema_->setEnabled(!travado);
                        tamanho_->setEnabled(!travado);
                    }});
    auto *acesso = new GrupoAcesso;
    adicionarParte(acesso, {[acesso] { acesso->carregar(); }, [acesso] { return acesso->conferir(); },
                            [acesso] { acesso->gravar(); }, [acesso](bool travado) { acesso->travar(travado); }});
    // "Dados" holds the shared archive's settings, so it is part of the form, above its buttons.
    QWidget *dados = criarDados();
    adicionarParte(dados, {[this] {
                               arquivo_->carregar();
                               mostrarOndeFicam();
                           },
                           [this] { return arquivo_->conferir(); },
                           [this] {
                               arquivo_->gravar();
                               mostrarOndeFicam();
                           },
                           [this](bool travado) { arquivo_->travar(travado); }});

    auto *botoes = new QHBoxLayout;
    alterar_ = botaoDoFormulario(QStringLiteral("Alterar"), QStringLiteral("alterar"), pagina);
    cancelar_ = botaoDoFormulario(QStringLiteral("Cancelar"), QStringLiteral("cancelar"), pagina);
    salvar_ = botaoDoFormulario(QStringLiteral("Salvar"), QStringLiteral("salvar"), pagina);
    botoes->addStretch();
    botoes->addWidget(alterar_);
    botoes->addWidget(cancelar_);
    botoes->addWidget(salvar_);
    layout->addLayout(botoes);
    auto *linhaTrocar = new QHBoxLayout;
    linhaTrocar->addWidget(acesso->botaoTrocar());
    linhaTrocar->addStretch();
    layout->addLayout(linhaTrocar);
    layout->addStretch();

    rolagem->setWidget(pagina);
    // The page shows the screen stack's background, like the other screens, instead of its own.
    pagina->setAutoFillBackground(false);
    rolagem->viewport()->setAutoFillBackground(false);

    connect(tema_, &QComboBox::currentIndexChanged, this, &ConfiguracoesView::previa);
    connect(tamanho_, &QComboBox::currentIndexChanged, this, &ConfiguracoesView::previa);
    connect(alterar_, &QPushButton::clicked, this, [this] { travar(false); });
    connect(cancelar_, &QPushButton::clicked, this, &ConfiguracoesView::cancelar);
    connect(salvar_, &QPushButton::clicked, this, &ConfiguracoesView::salvar);

    carregar();
}

void ConfiguracoesView::adicionarParte(QWidget *grupo, const ParteDoFormulario &parte)
{
    gruposDoFormulario_->addWidget(grupo);
    partes_ << parte;
}

QWidget *ConfiguracoesView::criarAparencia()
{
    auto *grupo = new QGroupBox(QStringLiteral("Aparência"));
    grupo->setObjectName(QStringLiteral("grupoAparencia"));
    auto *formulario = new QFormLayout(grupo);
    // Short choices: a combo stretched over the whole page only looks empty.
    formulario->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    tema_ = new QComboBox(grupo);
    tema_->setObjectName(QStringLiteral("tema"));
    tema_->setMinimumWidth(220);
    const QStringList temas = Tema::nomesTemas();
    for (const QString &tema : temas)
        tema_->addItem(Tema::nomeExibicao(tema), tema);
    formulario->addRow(QStringLiteral("Tema:"), tema_);

    tamanho_ = new QComboBox(grupo);
    tamanho_->setObjectName(QStringLiteral("tamanhoLetra"));
    tamanho_->addItem(QStringLiteral("Normal"), 0);
    tamanho_->addItem(QStringLiteral("Grande"), 1);
    tamanho_->addItem(QStringLiteral("Maior"), 2);
    tamanho_->setToolTip(QStringLiteral("O tamanho das letras em todas as telas"));
    formulario->addRow(QStringLiteral("Tamanho da letra:"), tamanho_);
    return grupo;
}

QWidget *ConfiguracoesView::criarDados()
{
    auto *grupo = new QGroupBox(QStringLiteral("Dados"));
    grupo->setObjectName(QStringLiteral("grupoDados"));
    auto *layout = new QVBoxLayout(grupo);

    ondeFicam_ = rotuloRico(QString(), grupo);
    ondeFicam_->setObjectName(QStringLiteral("ondeFicamOsDados"));
    ondeFicam_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(ondeFicam_);

    auto *aviso = rotuloRico(
        QStringLiteral("<b>O usuário é o responsável pela cópia dos dados.</b> O Tarvela não faz backup na nuvem: "
                       "copie a pasta dos dados (ou a dos backups) para fora deste computador de vez em quando "
                       "(pen drive, HD externo, outro computador)."),
        grupo);
    aviso->setObjectName(QStringLiteral("avisoCopia"));
    aviso->setStyleSheet(QStringLiteral("QLabel { background: rgba(230, 170, 0, 0.14); border: 1px solid rgba(230, "
                                        "170, 0, 0.5); border-radius: 4px; padding: 6px; }"));
    layout->addWidget(aviso);

    auto *linha = new QHBoxLayout;
    auto *abrir = new QPushButton(QStringLiteral("Abrir a pasta dos backups"), grupo);
    abrir->setObjectName(QStringLiteral("abrirBackups"));
    LarguraBotao::aplicar(abrir);
    connect(abrir, &QPushButton::clicked, this, &ConfiguracoesView::abrirPastaDosBackups);
    linha->addWidget(abrir);
    linha->addStretch();
    layout->addLayout(linha);

    arquivo_ = new ParteArquivoCompartilhado(grupo);
    layout->addWidget(arquivo_);
    mostrarOndeFicam();
    return grupo;
}

void ConfiguracoesView::mostrarOndeFicam()
{
    const ArquivoConfiguracao::Configuracao &c = ArquivoCompartilhado::configuracao();
    const QString servidor = c.ligado ? QStringLiteral("%1:%2/%3").arg(c.servidor).arg(c.porta).arg(c.banco) : QString();
    ondeFicam_->setText(ConfiguracoesRegras::textoDados(DbLocal::caminhoDb(), DbLocal::pastaDeBackups(), servidor));
}

void ConfiguracoesView::carregar()
{
    carregando_ = true;
    for (const ParteDoFormulario &parte : std::as_const(partes_)) {
        if (parte.carregar)
            parte.carregar();
    }
    carregando_ = false;
    travar(true);
}

void ConfiguracoesView::salvar()
{
    // Nothing is stored unless every part agrees, so a refusal leaves no half-saved form.
    for (const ParteDoFormulario &parte : std::as_const(partes_)) {
        if (parte.conferir && !parte.conferir())
            return;
    }
    for (const ParteDoFormulario &parte : std::as_const(partes_)) {
        if (parte.gravar)
            parte.gravar();
    }
    travar(true);
}

void ConfiguracoesView::travar(bool travado)
{
    travado_ = travado;
    for (const ParteDoFormulario &parte : std::as_const(partes_)) {
        if (parte.travar)
            parte.travar(travado);
    }
    alterar_->setEnabled(travado);
    cancelar_->setEnabled(!travado);
    salvar_->setEnabled(!travado);
}

void ConfiguracoesView::previa()
{
    if (carregando_ || travado_)
        return;
    Q_EMIT aparenciaEscolhida(temaEscolhido(), tamanhoEscolhido());
}

void ConfiguracoesView::cancelar()
{
    carregar();
    // Undoes whatever was previewed.
    Q_EMIT aparenciaEscolhida(temaEscolhido(), tamanhoEscolhido());
}

void ConfiguracoesView::abrirPastaDosBackups()
{
    const QString pasta = DbLocal::pastaDeBackups();
    const QString titulo = QStringLiteral("Abrir a pasta dos backups");
    if (!PastaPrivada::criar(pasta)) {
        QMessageBox::warning(this, titulo,
                             QStringLiteral("Não foi possível criar a pasta dos backups:\n%1")
                                 .arg(QDir::toNativeSeparators(pasta)));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(pasta))) {
        QMessageBox::warning(this, titulo,
                             QStringLiteral("Não foi possível abrir a pasta. Ela fica em:\n%1")
                                 .arg(QDir::toNativeSeparators(pasta)));
    }
}

QString ConfiguracoesView::temaEscolhido() const
{
    return tema_->currentData().toString();
}

int ConfiguracoesView::tamanhoEscolhido() const
{
    return tamanho_->currentData().toInt();
}
