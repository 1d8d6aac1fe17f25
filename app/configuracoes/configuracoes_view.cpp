/*
 * Builds the settings screen: a scroll area whose page holds the credit operator group, then the
 * appearance, access and data groups that make up one form edited with Alterar, Cancelar and
 * Salvar. Each form group registers a ParteDoFormulario of four callbacks in partes_, and
 * carregar, salvar and travar walk that list in registration order. salvar runs every part's check
 * before any part stores anything. While the form is unlocked, theme and font changes are
 * previewed through aparenciaEscolhida, and cancelar reloads the stored values and announces them
 * again to undo the preview.
 */
#include "configuracoes/configuracoes_view.h"

#include "arquivo/consultas.h"
#include "arquivo/db_local.h"
#include "base/cfg_app.h"
#include "base/pasta_privada.h"
#include "compartilhado/arquivo_compartilhado.h"
#include "configuracoes/configuracoes_acesso.h"
#include "configuracoes/configuracoes_regras.h"
#include "configuracoes/parte_arquivo_compartilhado.h"
#include "disposicao.h"
#include "kit_tela.h"
#include "spc_configuracao.h"
#include "tela/aparencia.h"
#include "tela/gui_tema.h"
#include "titulo_tela.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>

#include <algorithm>
#include <utility>

using namespace KitTela;
using namespace KitTela::Disposicao;

ConfiguracoesView::ConfiguracoesView(QWidget *parent) : QWidget(parent)
{
    // The scroll area is the screen's only laid-out child. The page is placed in it later with
    // setWidget, and setWidgetResizable lets the page follow the viewport's width.
    auto *rolagem = new QScrollArea(this);
    rolagem->setObjectName(QStringLiteral("rolagem"));
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setWidgetResizable(true);
    Coluna{rolagem}.margens(0).aplicarEm(this);

    auto *pagina = new QWidget;
    pagina->setObjectName(QStringLiteral("pagina"));
    auto *titulo = TituloTela::criar(QStringLiteral("Configurações"), pagina);
    auto *subtitulo = rotulo(
        QStringLiteral("O seu operador do SPC, a aparência do Tarvela neste computador e onde ficam os seus dados."),
        pagina, QStringLiteral("subtitulo"), Qt::AutoText);
    // The operator group registers no form part, so Alterar, Cancelar and Salvar never load, lock
    // or store it. Its panel saves through the store callback built in criarSpc.
    QGroupBox *spc = criarSpc(pagina);
    // The groups edited by Alterar/Cancelar/Salvar, in the order they are shown. "Dados" holds the shared
    // archive's settings, so it is part of the form, above its buttons.
    QGroupBox *aparencia = criarAparencia(pagina);
    // The create calls register their parts as they run, so this call order is also the order in
    // which the parts load, check, store and lock.
    GrupoAcesso *acesso = criarAcesso(pagina);
    QGroupBox *dados = criarDados(pagina);
    // travar keeps these three buttons in step: Alterar is enabled only while locked, and Cancelar
    // and Salvar only while unlocked.
    alterar_ = botao(QStringLiteral("Alterar"), QStringLiteral("alterar"), pagina, LarguraPeloTexto);
    cancelar_ = botao(QStringLiteral("Cancelar"), QStringLiteral("cancelar"), pagina, LarguraPeloTexto);
    salvar_ = botao(QStringLiteral("Salvar"), QStringLiteral("salvar"), pagina, LarguraPeloTexto);

    // The access group's "Trocar" button is created by GrupoAcesso but placed here, on its own
    // line under the form buttons. The final stretch keeps the content at the top of a tall page.
    Coluna{titulo,
           subtitulo,
           spc,
           Coluna{aparencia, acesso, dados}.margens(0),
           Linha{esticar(), alterar_, cancelar_, salvar_},
           Linha{acesso->botaoTrocar(), esticar()},
           esticar()}
        .aplicarEm(pagina);

    rolagem->setWidget(pagina);
    // The page shows the screen stack's background, like the other screens, instead of its own.
    pagina->setAutoFillBackground(false);
    rolagem->viewport()->setAutoFillBackground(false);

    // These connections are made only after criarAparencia has filled the combos, so adding the
    // items emits no preview. The later index changes made by carregar are blocked inside previa.
    connect(tema_, &QComboBox::currentIndexChanged, this, &ConfiguracoesView::previa);
    connect(tamanho_, &QComboBox::currentIndexChanged, this, &ConfiguracoesView::previa);
    // Alterar only unlocks. Nothing is reloaded, so editing starts from the values already shown.
    connect(alterar_, &QPushButton::clicked, this, [this] { travar(false); });
    connect(cancelar_, &QPushButton::clicked, this, &ConfiguracoesView::cancelar);
    connect(salvar_, &QPushButton::clicked, this, &ConfiguracoesView::salvar);

    // Loading ends with travar(true), so the screen opens read-only with only Alterar enabled.
    carregar();
}

void ConfiguracoesView::adicionarParte(const ParteDoFormulario &parte)
{
    // Parts are only appended, and the loops in carregar, salvar and travar visit them in this
    // order.
    partes_ << parte;
}

QGroupBox *ConfiguracoesView::criarSpc(QWidget *pagina)
{
    auto *grupo = new QGroupBox(QStringLiteral("SPC Brasil (pela CDL da sua cidade)"), pagina);
    grupo->setObjectName(QStringLiteral("grupoSpc"));
    ConsultaCreditoTelas::Armazem armazem;
    // The operator panel reads and writes its settings through Consultas. spcMudou is emitted only
    // when salvarConfig reports success, and the panel receives that same result.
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
        grupo);
    Coluna{spc_}.aplicarEm(grupo);
    return grupo;
}

QGroupBox *ConfiguracoesView::criarAparencia(QWidget *pagina)
{
    auto *grupo = new QGroupBox(QStringLiteral("Aparência"), pagina);
    grupo->setObjectName(QStringLiteral("grupoAparencia"));
    tema_ = new QComboBox(grupo);
    tema_->setObjectName(QStringLiteral("tema"));
    // Each item's data is the theme key and its text is the display name. The load callback and
    // temaEscolhido work with the key.
    tema_->setMinimumWidth(220);
    const QStringList temas = Tema::nomesTemas();
    for (const QString &tema : temas)
        tema_->addItem(Tema::nomeExibicao(tema), tema);
    tamanho_ = new QComboBox(grupo);
    tamanho_->setObjectName(QStringLiteral("tamanhoLetra"));
    // The item data 0, 1 and 2 is the stored font size. tamanhoEscolhido returns it, and it is
    // saved as decimal text under "tamanho_letra".
    tamanho_->addItem(QStringLiteral("Normal"), 0);
    tamanho_->addItem(QStringLiteral("Grande"), 1);
    tamanho_->addItem(QStringLiteral("Maior"), 2);
    tamanho_->setToolTip(QStringLiteral("O tamanho das letras em todas as telas"));
    // Short choices: a combo stretched over the whole page only looks empty.
    Formulario{{QStringLiteral("Tema:"), tema_}, {QStringLiteral("Tamanho da letra:"), tamanho_}}
        .camposNoTamanho()
        .aplicarEm(grupo);

    // The load callback selects the stored values by item data. findData returns -1 for a value
    // not in the list, and std::max turns that into index 0. For example, a stored theme key
    // missing from the catalogue selects the first theme. The null check counts as agreement.
    adicionarParte({[this] {
                        tema_->setCurrentIndex(std::max(0, tema_->findData(ConfiguracoesRegras::temaSalvo())));
                        tamanho_->setCurrentIndex(std::max(0, tamanho_->findData(Aparencia::tamanhoGuardado())));
                    },
                    nullptr,
                    [this] {
                        const QString tema = temaEscolhido();
                        const int tamanho = tamanhoEscolhido();
                        // The look is stored first and then announced, so listeners apply the
                        // saved choice, which also replaces any preview still showing.
                        CfgApp::salvarTema(tema);
                        CfgApp::salvar(QStringLiteral("tamanho_letra"), QString::number(tamanho));
                        Q_EMIT aparenciaEscolhida(tema, tamanho);
                    },
                    [this](bool travado) {
                        // Only the two combos lock. The preview is also gated by travado_ in
                        // previa.
                        tema_->setEnabled(!travado);
                        tamanho_->setEnabled(!travado);
                    }});
    return grupo;
}

GrupoAcesso *ConfiguracoesView::criarAcesso(QWidget *pagina)
{
    auto *acesso = new GrupoAcesso(pagina);
    // The part only forwards the four calls to the access group. Its conferir may create
    // credentials or ask for the current password, and a false result stops the whole save before
    // any part stores anything.
    adicionarParte({[acesso] { acesso->carregar(); }, [acesso] { return acesso->conferir(); },
                    [acesso] { acesso->gravar(); }, [acesso](bool travado) { acesso->travar(travado); }});
    return acesso;
}

QGroupBox *ConfiguracoesView::criarDados(QWidget *pagina)
{
    auto *grupo = new QGroupBox(QStringLiteral("Dados"), pagina);
    grupo->setObjectName(QStringLiteral("grupoDados"));
    // The text is empty here and filled by mostrarOndeFicam.
    ondeFicam_ = rotulo(QString(), grupo, QStringLiteral("ondeFicamOsDados"));
    ondeFicam_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *aviso = rotulo(
        QStringLiteral("<b>O usuário é o responsável pela cópia dos dados.</b> O Tarvela não faz backup na nuvem: "
                       "copie a pasta dos dados (ou a dos backups) para fora deste computador de vez em quando "
                       "(pen drive, HD externo, outro computador)."),
        grupo, QStringLiteral("avisoCopia"));
    aviso->setStyleSheet(QStringLiteral("QLabel { background: rgba(230, 170, 0, 0.14); border: 1px solid rgba(230, "
                                        "170, 0, 0.5); border-radius: 4px; padding: 6px; }"));
    auto *abrir = botao(QStringLiteral("Abrir a pasta dos backups"), QStringLiteral("abrirBackups"), grupo,
                        LarguraPeloTexto);
    connect(abrir, &QPushButton::clicked, this, &ConfiguracoesView::abrirPastaDosBackups);
    // The shared archive's panel sits inside Dados. Its fields join the form through the part
    // registered below, which also refreshes the paragraph after loading and after storing.
    arquivo_ = new ParteArquivoCompartilhado(grupo);
    Coluna{ondeFicam_, aviso, Linha{abrir, esticar()}, arquivo_}.aplicarEm(grupo);
    // Filled once at build time. The part's load and store callbacks refresh it, so the text
    // follows the stored settings.
    mostrarOndeFicam();

    adicionarParte({[this] {
                        arquivo_->carregar();
                        mostrarOndeFicam();
                    },
                    [this] { return arquivo_->conferir(); },
                    [this] {
                        arquivo_->gravar();
                        mostrarOndeFicam();
                    },
                    [this](bool travado) { arquivo_->travar(travado); }});
    return grupo;
}

void ConfiguracoesView::mostrarOndeFicam()
{
    // The text uses the configuration that ArquivoCompartilhado holds, not the panel's fields, so
    // unsaved edits do not change it. For example, server "loja", port 5432 and database "dados"
    // give "loja:5432/dados". When the archive is switched off, the string is empty and the
    // local-only wording is used.
    const ArquivoConfiguracao::Configuracao &c = ArquivoCompartilhado::configuracao();
    const QString servidor = c.ligado ? QStringLiteral("%1:%2/%3").arg(c.servidor).arg(c.porta).arg(c.banco) : QString();
    ondeFicam_->setText(ConfiguracoesRegras::textoDados(DbLocal::caminhoDb(), DbLocal::pastaDeBackups(), servidor));
}

void ConfiguracoesView::carregar()
{
    // carregando_ stays true while the parts refill their widgets, so the combos' index changes
    // emit no preview.
    carregando_ = true;
    for (const ParteDoFormulario &parte : std::as_const(partes_)) {
        if (parte.carregar)
            parte.carregar();
    }
    carregando_ = false;
    // Every load ends locked, including the one that cancelar runs.
    travar(true);
}

void ConfiguracoesView::salvar()
{
    // Nothing is stored unless every part agrees, so a refusal leaves no half-saved form.
    for (const ParteDoFormulario &parte : std::as_const(partes_)) {
        if (parte.conferir && !parte.conferir())
            return;
    }
    // gravar returns nothing, so once the checks pass, the form locks after this loop whatever
    // happened inside each part.
    for (const ParteDoFormulario &parte : std::as_const(partes_)) {
        if (parte.gravar)
            parte.gravar();
    }
    travar(true);
}

void ConfiguracoesView::travar(bool travado)
{
    // previa reads travado_, so while the form is locked, combo changes send no preview.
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
    // Skips both the combo changes made while loading and any change while locked. A preview is
    // sent only after Alterar.
    if (carregando_ || travado_)
        return;
    Q_EMIT aparenciaEscolhida(temaEscolhido(), tamanhoEscolhido());
}

void ConfiguracoesView::cancelar()
{
    // carregar puts the combos back to the stored values without emitting. The signal below then
    // sends those stored values, which replaces the previewed look.
    carregar();
    // Undoes whatever was previewed.
    Q_EMIT aparenciaEscolhida(temaEscolhido(), tamanhoEscolhido());
}

void ConfiguracoesView::abrirPastaDosBackups()
{
    const QString pasta = DbLocal::pastaDeBackups();
    const QString titulo = QStringLiteral("Abrir a pasta dos backups");
    // Creating the folder first lets the file manager open it even when it does not exist yet.
    // Both failures show the native path so the user can find the folder by hand.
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
    // Returns the selected item's data, which is the theme key and not the displayed name.
    return tema_->currentData().toString();
}

int ConfiguracoesView::tamanhoEscolhido() const
{
    return tamanho_->currentData().toInt();
}
