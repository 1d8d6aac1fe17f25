#include "dialogo_modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace Testes {

void aoAbrirModal(std::function<void(QWidget *)> acao, int limiteMs)
{
    // The modal widget open now (if any) is not the one we wait for.
    QPointer<QWidget> anterior = QApplication::activeModalWidget();
    auto relogio = std::make_shared<QElapsedTimer>();
    relogio->start();
    // Each shot runs a copy of the function; the shared one is cleared when done to break the cycle.
    auto tentar = std::make_shared<std::function<void()>>();
    *tentar = [acao, anterior, relogio, tentar, limiteMs]() {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != anterior.data() && modal->isVisible()) {
            *tentar = nullptr;
            acao(modal);
            return;
        }
        if (relogio->elapsed() > limiteMs) {
            qWarning("aoAbrirModal: no modal widget appeared within %d ms", limiteMs);
            *tentar = nullptr;
            return;
        }
        QTimer::singleShot(20, *tentar);
    };
    QTimer::singleShot(0, *tentar);
}

QAbstractButton *botao(QWidget *dialogo, const QString &texto)
{
    if (!dialogo)
        return nullptr;
    const auto botoes = dialogo->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : botoes) {
        QString t = b->text();
        t.remove(QLatin1Char('&'));
        if (t == texto)
            return b;
    }
    return nullptr;
}

QString textoDaCaixa(QWidget *caixa)
{
    if (auto *mb = qobject_cast<QMessageBox *>(caixa))
        return mb->text();
    return QString();
}

} // namespace Testes
