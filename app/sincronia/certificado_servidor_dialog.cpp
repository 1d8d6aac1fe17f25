/*
 * Shows the question about the shared archive server's certificate and reports whether the user
 * accepted it. A new certificate gets a plain question with the accept button preselected. A
 * changed one gets a warning with both fingerprints and the refusal preselected.
 */
#include "sincronia/certificado_servidor_dialog.h"

#include "sincronia/sincronia_regras.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace CertificadoServidorDialog {

bool perguntar(QWidget *pai, const ArquivoConfiguracao::Configuracao &c, const ServidorFalhas::Diagnostico &d)
{
    const bool mudou = d.falha == ServidorFalhas::Falha::CertificadoMudou;
    // Any failure other than a new or changed certificate returns false with nothing shown. So
    // does a diagnosis that carries no new certificate.
    if ((!mudou && d.falha != ServidorFalhas::Falha::CertificadoNovo) || d.certificados.novo.isEmpty())
        return false;
    QMessageBox caixa(mudou ? QMessageBox::Warning : QMessageBox::Question,
                      mudou ? QStringLiteral("O certificado do servidor mudou") : QStringLiteral("Certificado do servidor"),
                      QString(), QMessageBox::NoButton, pai);
    caixa.setObjectName(mudou ? QStringLiteral("certificadoMudou") : QStringLiteral("certificadoNovo"));
    caixa.setTextFormat(Qt::RichText);
    caixa.setText(mudou ? SincroniaRegras::avisoDoCertificadoMudou(c, d.certificados.impressaoGuardada,
                                                                   d.certificados.impressaoNova)
                        : SincroniaRegras::perguntaDoCertificadoNovo(c, d.certificados.impressaoNova));
    QAbstractButton *aceitar = caixa.addButton(mudou ? QStringLiteral("Conferi no servidor: aceitar o novo")
                                                     : QStringLiteral("Aceitar o certificado"),
                                               QMessageBox::AcceptRole);
    QAbstractButton *nao = caixa.addButton(mudou ? QStringLiteral("Não usar o servidor") : QStringLiteral("Agora não"),
                                           QMessageBox::RejectRole);
    // A changed certificate is refused unless the user says otherwise, even by Enter.
    caixa.setDefaultButton(static_cast<QPushButton *>(mudou ? nao : aceitar));
    // With the escape button set to nao, both Escape and closing the box leave clickedButton
    // different from aceitar, so both count as a refusal.
    caixa.setEscapeButton(nao);
    caixa.exec();
    return caixa.clickedButton() == aceitar;
}

} // namespace CertificadoServidorDialog
