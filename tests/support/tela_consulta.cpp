/*
 * Wraps the consultation dialog for tests. The constructor looks up each widget by object name or
 * button text, completa tells whether all of them were found, and the input helpers drive them
 * with simulated mouse and key events. rodarConsulta registers the test's steps to run once the
 * modal opens, then starts the real consultation flow, which stays in the dialog until the steps
 * or fechar close it.
 */
#include "tela_consulta.h"

#include "dialogo_modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace Testes {

TelaConsulta::TelaConsulta(QWidget *d)
    : dialogo(d)
{
    autorizou = d->findChild<QCheckBox *>(QStringLiteral("autorizou"));
    data = d->findChild<QDateEdit *>(QStringLiteral("autorizadoEm"));
    forma = d->findChild<QComboBox *>(QStringLiteral("forma"));
    senha = d->findChild<QLineEdit *>(QStringLiteral("senha"));
    status = d->findChild<QLabel *>(QStringLiteral("status"));
    conferir = d->findChild<QLabel *>(QStringLiteral("conferir"));
    // qobject_cast yields null when the button found is not a QPushButton, and completa then
    // reports the dialog as incomplete.
    consultar = qobject_cast<QPushButton *>(botao(d, QStringLiteral("Consultar")));
    cancelar = qobject_cast<QPushButton *>(botao(d, QStringLiteral("Cancelar")));
}

bool TelaConsulta::completa() const
{
    return autorizou && data && forma && senha && status && conferir && consultar && cancelar;
}

void TelaConsulta::marcar()
{
    // Clicks 8 pixels in from the left at half the height, near the start of the box, instead of
    // at its centre.
    QTest::mouseClick(autorizou, Qt::LeftButton, {}, QPoint(8, autorizou->height() / 2));
}

void TelaConsulta::digitar(const QString &texto)
{
    for (const QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, senha, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void TelaConsulta::clicarConsultar()
{
    QTest::mouseClick(consultar, Qt::LeftButton);
}

void TelaConsulta::fechar()
{
    if (dialogo && dialogo->isVisible())
        cancelar->click();
}

qint64 rodarConsulta(const ConsultaCredito::Config &config, const ConsultaCreditoTelas::Alvo &alvo,
                     const ConsultaCredito::Consulta &modelo, ConsultaCreditoTelas::Gravar gravar,
                     const std::function<void(TelaConsulta &)> &passos)
{
    aoAbrirModal([passos](QWidget *w) {
        TelaConsulta tela(w);
        if (tela.completa())
            passos(tela);
        else
            qWarning("consultation dialog: a widget is missing");
        // fechar also runs after passos, so a dialog the steps left open is cancelled and
        // consultar can return.
        tela.fechar();
    });
    return ConsultaCreditoTelas::consultar(nullptr, config, alvo, modelo, std::move(gravar));
}

} // namespace Testes
