/*
 * Opens a stored consultation by id and shows its result screen, or warns when none is found.
 */
#include "abrir_consulta.h"

#include "consultas.h"
#include "spc_telas.h"

#include <QMessageBox>

namespace AbrirConsulta {

void abrir(QWidget *pai, qint64 id, const QString &titulo)
{
    QByteArray resposta;
    const ConsultaCredito::Consulta consulta = Consultas::carregar(id, &resposta);
    // Id 0 covers both a missing row and a server that is away.
    if (consulta.id == 0) {
        QMessageBox::warning(pai, titulo, QStringLiteral("Esta consulta não foi encontrada."), QMessageBox::Ok);
        return;
    }
    ConsultaCreditoTelas::mostrarResultado(pai, consulta, resposta, consulta.nome);
}

} // namespace AbrirConsulta
