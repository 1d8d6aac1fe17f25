/*
 * Builds and reads the consult screen's already-consulted notice. desde gives the cutoff day for
 * the archive lookup, texto turns the lookup's result into a rich-text line, and idDoLink reads
 * the record id back from that line's link when it is clicked.
 */
#include "consultar/ja_consultado.h"

namespace JaConsultado {

namespace {
const QString kPrefixo = QStringLiteral("consulta:");
}

QString desde(const QDate &hoje)
{
    // The "yyyy-MM-dd" form is zero-padded, so sorting these strings as text gives the same order
    // as sorting the dates.
    return hoje.addDays(-kDias).toString(QStringLiteral("yyyy-MM-dd"));
}

QString texto(const Consultas::Anterior &anterior)
{
    if (anterior.id <= 0)
        return QString();
    // Only the first ten characters are read, which is the date part of the stored time; an
    // unreadable date gives no notice at all.
    const QDate dia = QDate::fromString(anterior.consultadoEm.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!dia.isValid())
        return QString();
    const QString protocolo = anterior.protocolo.trimmed().isEmpty()
        ? QString()
        : QStringLiteral(" (protocolo %1)").arg(anterior.protocolo.trimmed().toHtmlEscaped());
    return QStringLiteral("<span style='color:#b08900'>Já consultado em %1%2: <a href='%3%4'>ver o resultado</a></span>")
        .arg(dia.toString(QStringLiteral("dd/MM/yyyy")), protocolo, kPrefixo, QString::number(anterior.id));
}

qint64 idDoLink(const QString &link)
{
    if (!link.startsWith(kPrefixo))
        return 0;
    bool ok = false;
    const qint64 id = link.mid(kPrefixo.size()).toLongLong(&ok);
    // Text after the prefix that is not a number, or a zero or negative id, gives 0, and the
    // caller opens nothing.
    return ok && id > 0 ? id : 0;
}

} // namespace JaConsultado
