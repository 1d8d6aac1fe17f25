/*
 * Finds the updater in the program folder and starts it as a detached process. When it is missing
 * or will not start, it warns in a message box over `pai` and returns false.
 */
#include "versao_nova.h"

#include "instalador.h"
#include "processo_destacado.h"
#include "versao_regras.h"
#include "versao_site.h"

#include <QFileInfo>
#include <QMessageBox>

namespace BrivelVersao {

QString VersaoNova::caminhoAtualizador()
{
    const QString caminho = Instalador::atualizador(Instalador::pastaDoSistema());
    // An empty string stands for "no updater". Callers test isEmpty() instead of checking the file
    // again.
    return QFileInfo(caminho).isFile() ? caminho : QString();
}

bool VersaoNova::abrirAtualizador(QWidget *pai, const Programa &programa)
{
    const QString caminho = caminhoAtualizador();
    if (caminho.isEmpty()) {
        QMessageBox::warning(pai, QStringLiteral("Atualizar"),
                             Regras::mensagemSemAtualizador(Instalador::pastaDoSistema(), Site::host(), programa.programa));
        return false;
    }
    // The updater runs with its own folder as the working directory, not the program's.
    if (!Processo::iniciarDestacado(caminho, QFileInfo(caminho).absolutePath())) {
        QMessageBox::warning(pai, QStringLiteral("Atualizar"), Regras::mensagemNaoAbriu(programa.nome, caminho));
        return false;
    }
    return true;
}

} // namespace BrivelVersao
