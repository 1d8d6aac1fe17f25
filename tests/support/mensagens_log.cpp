/*
 * A process-wide Qt message handler appends each log line to a static list, then passes the line
 * to the handler that was installed before it. Constructing MensagensLog empties the list and
 * installs the collector; destroying it puts the previous handler back. Only one instance should
 * be alive at a time, since all instances share the list and the saved handler.
 */
#include "mensagens_log.h"

#include <QtGlobal>

namespace Testes {

namespace {

QStringList &coletadas()
{
    static QStringList lista;
    return lista;
}

QtMessageHandler &anterior()
{
    static QtMessageHandler tratador = nullptr;
    return tratador;
}

void coletar(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    coletadas() << texto;
    if (anterior())
        anterior()(tipo, contexto, texto);
}

} // namespace

MensagensLog::MensagensLog()
{
    coletadas().clear();
    anterior() = qInstallMessageHandler(coletar);
}

MensagensLog::~MensagensLog()
{
    qInstallMessageHandler(anterior());
    anterior() = nullptr;
}

QStringList MensagensLog::linhas() const
{
    return coletadas();
}

QStringList MensagensLog::com(const QString &trecho) const
{
    return coletadas().filter(trecho);
}

} // namespace Testes
