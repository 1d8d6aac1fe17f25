#pragma once

#include "arquivo/consultas.h"

#include <QDate>
#include <QString>

// The consult screen's notice that a valid document was consulted lately, so that its stored
// report can be opened instead of paying for a new query.
namespace JaConsultado {

// How far back a consultation counts, in days before today.
inline constexpr int kDias = 30;

// The first day that counts, as the archive compares it ("yyyy-MM-dd"): today less 30 days.
QString desde(const QDate &hoje);

// "Já consultado em dd/MM/yyyy (protocolo ...): <a>ver o resultado</a>" in the warning colour, the link
// carrying the record's id; empty without a record or with a time that does not read as a date.
QString texto(const Consultas::Anterior &anterior);

// The record id a link of `texto` carries; 0 for any other link.
qint64 idDoLink(const QString &link);

} // namespace JaConsultado
