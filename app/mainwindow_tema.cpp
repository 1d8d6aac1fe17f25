#include "mainwindow.h"

#include "tela/aparencia.h"

#include <QApplication>
#include <QEvent>
#include <QStackedWidget>

namespace {

// Taken once, so repeated size changes never pile up on each other.
const QFont &fonteBase()
{
    static const QFont base = QApplication::font();
    return base;
}

} // namespace

void MainWindow::aplicarTema(const QString &tema, int tamanhoLetra)
{
    const Aparencia::Cores cores = Aparencia::cores(tema);
    QApplication::setPalette(Aparencia::paleta(cores));

    const QFont &base = fonteBase();
    if (tamanhoLetra < 0)
        tamanhoLetra = Aparencia::tamanhoGuardado();
    QApplication::setFont(Aparencia::fonte(base, tema, tamanhoLetra));
    // Before the event loop runs Qt tells no existing widget about the new font (the window is built then),
    // so the open windows are told here; later calls just repeat what Qt already did.
    for (QWidget *janela : QApplication::topLevelWidgets()) {
        QEvent mudou(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(janela, &mudou);
    }

    telas_->setStyleSheet(Aparencia::estiloPilha(cores));
    qApp->setStyleSheet(Aparencia::estiloAplicacao(cores));
}
