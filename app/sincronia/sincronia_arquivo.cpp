#include "sincronia/sincronia_arquivo.h"

#include "compartilhado/arquivo_compartilhado.h"
#include "sincronia/certificado_servidor_dialog.h"
#include "sincronia/envio_historico_dialog.h"
#include "compartilhado/fila_de_envio.h"
#include "compartilhado/servidor_arquivo.h"
#include "sincronia/sincronia_regras.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// Consultations sent per turn of the event loop: the window stays responsive during a long send.
const int kParte = 200;

} // namespace

SincroniaArquivo::SincroniaArquivo(QWidget *janela) : QObject(janela), janela_(janela)
{
    rotulo_ = new QLabel(janela);
    rotulo_->setObjectName(QStringLiteral("situacaoArquivo"));
    tentativas_ = new QTimer(this);
    tentativas_->setObjectName(QStringLiteral("tentativasArquivo"));
    tentativas_->setInterval(30000);
    connect(tentativas_, &QTimer::timeout, this, &SincroniaArquivo::tentar);
    tentativas_->start();

    auto *avisos = ArquivoCompartilhado::avisos();
    connect(avisos, &ArquivoCompartilhado::Avisos::situacaoMudou, this, &SincroniaArquivo::atualizarRotulo);
    connect(avisos, &ArquivoCompartilhado::Avisos::configuracaoMudou, this, [this] {
        ofertaFeita_ = false;
        tentar();
    });
    atualizarRotulo();
    // The window shows first; the server is looked for right after.
    QTimer::singleShot(0, this, &SincroniaArquivo::tentar);
}

void SincroniaArquivo::tentar()
{
    if (!ArquivoCompartilhado::ligado())
        return;
    if (ArquivoCompartilhado::noAr()) {
        enviarUmaParte();
        // Other counters' new consultations come to the history (a read of the rows after the last one).
        Q_EMIT ArquivoCompartilhado::avisos()->listaMudou();
        return;
    }
    if (sondando_ || !ArquivoCompartilhado::temSenha())
        return;
    sondando_ = true;
    QPointer<SincroniaArquivo> eu(this);
    ServidorArquivo::sondar(ArquivoCompartilhado::configuracao(), this, [eu](const ServidorFalhas::Diagnostico &d) {
        if (!eu)
            return;
        eu->sondando_ = false;
        if (!d.ok()) {
            ArquivoCompartilhado::marcarForaDoAr(d.mensagem);
            return;
        }
        if (ArquivoCompartilhado::conectar(false))
            eu->conectado();
        else
            eu->perguntarPeloCertificado();
    });
}

void SincroniaArquivo::perguntarPeloCertificado()
{
    const ServidorFalhas::Diagnostico d = ArquivoCompartilhado::ultimoDiagnostico();
    if (d.falha != ServidorFalhas::Falha::CertificadoNovo && d.falha != ServidorFalhas::Falha::CertificadoMudou)
        return;
    // Once a run for each certificate shown: the line of the status bar keeps saying why, the tries go on.
    if (perguntados_.contains(d.certificados.impressaoNova))
        return;
    perguntados_ << d.certificados.impressaoNova;
    ArquivoConfiguracao::Configuracao c = ArquivoCompartilhado::configuracao();
    if (!CertificadoServidorDialog::perguntar(janela_, c, d))
        return;
    c.certificado = d.certificados.novo;
    ArquivoConfiguracao::salvarConfiguracao(c);
    ArquivoCompartilhado::reconfigurar(c);
}

void SincroniaArquivo::conectado()
{
    // What was waiting goes first; then the older consultations, if the user wants them sent.
    enviarUmaParte();
    if (!ofertaFeita_ && FilaDeEnvio::foraDaFila() > 0) {
        ofertaFeita_ = true;
        EnvioHistoricoDialog::oferecer(janela_);
    }
}

void SincroniaArquivo::enviarUmaParte()
{
    if (enviando_ || !ArquivoCompartilhado::noAr())
        return;
    enviando_ = true;
    const EnvioArquivo::Resultado r = ArquivoCompartilhado::enviarEsperando(kParte);
    enviando_ = false;
    if (r.ok && r.enviadas == kParte) {
        QTimer::singleShot(0, this, &SincroniaArquivo::enviarUmaParte);
        return;
    }
    // The history reads again once, when everything went.
    if (r.enviadas > 0)
        Q_EMIT ArquivoCompartilhado::avisos()->listaMudou();
}

void SincroniaArquivo::atualizarRotulo()
{
    const ArquivoCompartilhado::Situacao s = ArquivoCompartilhado::situacao();
    const QString texto = SincroniaRegras::textoDaSituacao(s, ArquivoCompartilhado::esperando());
    rotulo_->setText(texto);
    rotulo_->setToolTip(SincroniaRegras::dicaDaSituacao(s, ArquivoCompartilhado::motivo(), tentativas_->interval() / 1000));
    // The line only: its tool tip keeps the usual colours.
    rotulo_->setStyleSheet(SincroniaRegras::pedeAtencao(s) ? QStringLiteral("QLabel#situacaoArquivo { color: #b08900; }")
                                                           : QString());
    rotulo_->setVisible(!texto.isEmpty());
}
