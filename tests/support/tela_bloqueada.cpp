/*
 * Finds the inactivity lock's widgets from a test by object name and drives its password dialog.
 * The dialog is searched among the visible top-level widgets and the covers among a window's
 * visible direct children. The unlock helpers reach into the dialog's named line edit, its button
 * and its error label.
 */
#include "tela_bloqueada.h"

#include "dialogo_modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace Testes {

QWidget *dialogoDeBloqueio()
{
    const QWidgetList janelas = QApplication::topLevelWidgets();
    for (QWidget *w : janelas) {
        if (w->objectName() == QStringLiteral("dialogoSenha") && w->isVisible())
            return w;
    }
    return nullptr;
}

int dialogosDeBloqueio()
{
    int n = 0;
    const QWidgetList janelas = QApplication::topLevelWidgets();
    for (QWidget *w : janelas) {
        if (w->objectName() == QStringLiteral("dialogoSenha") && w->isVisible())
            ++n;
    }
    return n;
}

QList<QWidget *> capas(QWidget *janela)
{
    QList<QWidget *> lista;
    // Direct children only, so a cover that belongs to a nested widget is not counted for this
    // window.
    const auto filhos = janela->findChildren<QWidget *>(QStringLiteral("ofuscador"), Qt::FindDirectChildrenOnly);
    for (QWidget *w : filhos) {
        if (w->isVisible())
            lista << w;
    }
    return lista;
}

void tentarDesbloquear(QWidget *dialogo, const QString &senha)
{
    auto *campo = dialogo->findChild<QLineEdit *>(QStringLiteral("senha"));
    campo->setText(senha);
    botao(dialogo, QStringLiteral("Desbloquear"))->click();
}

QString erroDoBloqueio(QWidget *dialogo)
{
    return dialogo->findChild<QLabel *>(QStringLiteral("erro"))->text();
}

} // namespace Testes
