/*
 * Offers to send the consultations made before the shared archive was in use, then sends them
 * under a progress dialog. The older ones are first put in the waiting queue under this counter's
 * name. They then go in parts of 200 until all are sent, the user stops, the server drops or a
 * part fails.
 */
#include "sincronia/envio_historico_dialog.h"

#include "compartilhado/arquivo_compartilhado.h"
#include "compartilhado/fila_de_envio.h"
#include "sincronia/sincronia_regras.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace EnvioHistoricoDialog {

namespace {

const QString kTitulo = QStringLiteral("Arquivo compartilhado");
const int kParte = 200;

} // namespace

bool oferecer(QWidget *pai)
{
    const int antigas = FilaDeEnvio::foraDaFila();
    // When nothing is outside the queue, no question is asked at all.
    if (antigas <= 0)
        return false;
    QMessageBox pergunta(QMessageBox::Question, kTitulo, SincroniaRegras::perguntaDoHistorico(antigas),
                         QMessageBox::NoButton, pai);
    QPushButton *enviar = pergunta.addButton(QStringLiteral("Enviar"), QMessageBox::AcceptRole);
    pergunta.addButton(QStringLiteral("Agora não"), QMessageBox::RejectRole);
    pergunta.setDefaultButton(enviar);
    pergunta.exec();
    if (pergunta.clickedButton() != enviar)
        return false;

    QString erro;
    if (FilaDeEnvio::incluirTodas(ArquivoConfiguracao::nomeDoBalcao(ArquivoCompartilhado::configuracao()), &erro) < 0) {
        QMessageBox::warning(pai, kTitulo, QStringLiteral("Não foi possível preparar o envio:\n") + erro);
        // Returns true even here, because the user did agree and the error has already been shown.
        return true;
    }
    const int total = ArquivoCompartilhado::esperando();
    QProgressDialog progresso(QStringLiteral("Enviando as consultas deste computador para o servidor..."),
                              QStringLiteral("Parar (o resto vai depois)"), 0, total, pai);
    progresso.setWindowTitle(kTitulo);
    progresso.setWindowModality(Qt::WindowModal);
    progresso.setMinimumDuration(0);
    progresso.setValue(0);
    int feitas = 0;
    // With 450 waiting, the parts send 200, 200 and 50; after the third, feitas equals total and
    // the loop ends. A part that sends nothing also ends it, so a stuck queue cannot spin forever.
    while (feitas < total && !progresso.wasCanceled() && ArquivoCompartilhado::noAr()) {
        const EnvioArquivo::Resultado r = ArquivoCompartilhado::enviarEsperando(kParte);
        feitas += r.enviadas;
        progresso.setValue(qMin(feitas, total));
        // Lets the progress dialog repaint and its stop button register between parts.
        QCoreApplication::processEvents();
        if (!r.ok || r.enviadas == 0)
            break;
    }
    progresso.reset();
    Q_EMIT ArquivoCompartilhado::avisos()->listaMudou();
    // Stopping while the server is up shows nothing, because the remainder stays queued for the
    // later rounds.
    if (ArquivoCompartilhado::esperando() > 0 && !ArquivoCompartilhado::noAr())
        QMessageBox::warning(pai, kTitulo,
                             QStringLiteral("O servidor saiu do ar no meio do envio. As consultas que faltam ficam "
                                            "guardadas neste computador e vão quando ele voltar.\n\n")
                                 + ArquivoCompartilhado::motivo());
    return true;
}

} // namespace EnvioHistoricoDialog
