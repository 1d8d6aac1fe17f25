/*
 * Reopens a consultation already in the archive. Consultas::carregar fills the record and its raw
 * answer, and an id of 0 on the returned record means nothing was loaded. In that case the user
 * gets a warning; otherwise the result window opens with the stored answer.
 */
#include "consultar/abrir_consulta.h"

#include "compartilhado/arquivo_compartilhado.h"
#include "arquivo/consultas.h"
#include "spc_telas.h"

#include <QMessageBox>

namespace AbrirConsulta {

void abrir(QWidget *pai, qint64 id, const QString &titulo)
{
    QByteArray resposta;
    const ConsultaCredito::Consulta consulta = Consultas::carregar(id, &resposta);
    // The warning tells apart a record held on the shared server while it is unreachable from one
    // that cannot be found at all.
    if (consulta.id == 0) {
        QMessageBox::warning(pai, titulo,
                             ArquivoCompartilhado::ehDoServidor(id) && !ArquivoCompartilhado::noAr()
                                 ? QStringLiteral("Esta consulta está no arquivo compartilhado, que está fora do ar. "
                                                  "Ela abre quando o servidor voltar.")
                                 : QStringLiteral("Esta consulta não foi encontrada."),
                             QMessageBox::Ok);
        return;
    }
    ConsultaCreditoTelas::mostrarResultado(pai, consulta, resposta, consulta.nome);
}

} // namespace AbrirConsulta
