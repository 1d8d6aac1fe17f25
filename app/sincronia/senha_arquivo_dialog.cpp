/*
 * Asks at start-up for the shared archive's server password when the archive needs one. The
 * password is kept only in memory for this run.
 */
#include "sincronia/senha_arquivo_dialog.h"

#include "compartilhado/arquivo_compartilhado.h"

#include <QInputDialog>
#include <QLineEdit>

namespace SenhaArquivoDialog {

bool pedir(QWidget *pai)
{
    QString motivo;
    // The reason filled in here also becomes the first line of the dialog's text.
    if (!ArquivoCompartilhado::precisaDaSenha(&motivo))
        return false;
    const ArquivoConfiguracao::Configuracao &c = ArquivoCompartilhado::configuracao();
    QInputDialog dialogo(pai);
    dialogo.setWindowTitle(QStringLiteral("Arquivo compartilhado"));
    dialogo.setLabelText(QStringLiteral("%1\nPor isso a senha não fica gravada neste computador.\n\n"
                                        "Senha do usuário \"%2\" no servidor \"%3\":")
                             .arg(motivo, c.usuario, c.servidor));
    dialogo.setTextEchoMode(QLineEdit::Password);
    dialogo.setOkButtonText(QStringLiteral("Usar o arquivo compartilhado"));
    dialogo.setCancelButtonText(QStringLiteral("Só este computador agora"));
    // An empty password is handled like Cancel: nothing is set and the program stays on this
    // computer's file.
    if (dialogo.exec() != QDialog::Accepted || dialogo.textValue().isEmpty())
        return false;
    ArquivoCompartilhado::definirSenha(dialogo.textValue());
    return true;
}

} // namespace SenhaArquivoDialog
