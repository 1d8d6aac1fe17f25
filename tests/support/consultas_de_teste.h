#pragma once

#include "arquivo/consultas.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Consultations as the application's tests record them in the archive.
namespace Testes {

// Product 643, the type from the document's size, the protocol "P-" and the document's last four digits.
inline ConsultaCredito::Consulta consultaDeTeste(const QString &nome, const QString &documento, const QString &quando,
                                                 bool restricao = false,
                                                 const QString &ambiente = QStringLiteral("producao"))
{
    ConsultaCredito::Consulta c;
    c.nome = nome;
    c.documento = documento;
    c.tipo = documento.size() == 14 ? QStringLiteral("J") : QStringLiteral("F");
    c.produto = QStringLiteral("643");
    c.ambiente = ambiente;
    c.protocolo = QStringLiteral("P-") + documento.right(4);
    c.restricao = restricao;
    c.consultadoEm = quando;
    return c;
}

// Records it; the new id, or 0 with a warning that tells why.
inline qint64 gravarConsulta(const ConsultaCredito::Consulta &c, const QByteArray &resposta = QByteArray("{}"))
{
    QString erro;
    const qint64 id = Consultas::gravar(c, resposta, &erro);
    if (id <= 0)
        qWarning("gravar: %s", qPrintable(erro));
    return id;
}

} // namespace Testes
