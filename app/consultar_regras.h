#pragma once

#include "spc_consulta.h"

#include <QString>

// What the consult screen says and allows, decided from the typed digits and the bureau settings.
namespace ConsultarRegras {

// The operator code and both product codes are filled in.
bool operadorConfigurado(const ConsultaCredito::Config &config);

// The readiness line: missing settings, ready in production, or the training environment.
QString textoProntidao(const ConsultaCredito::Config &config);

struct Conferencia {
    QString texto;        // rich text under the document field; empty with no digits
    bool valido = false;  // a CPF or CNPJ whose check digits agree
};

// Judges the document from its digits alone (11 = CPF, 14 = CNPJ).
Conferencia conferir(const QString &digitos);

} // namespace ConsultarRegras
