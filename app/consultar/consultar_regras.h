#pragma once

#include "spc_consulta.h"

#include <QString>

// What the consult screen says and allows, decided from the typed document and the bureau settings.
namespace ConsultarRegras {

// The operator code and both product codes are filled in.
bool operadorConfigurado(const ConsultaCredito::Config &config);

// The readiness line: missing settings, ready in production, or the training environment.
QString textoProntidao(const ConsultaCredito::Config &config);

struct Conferencia {
    QString texto;        // rich text under the document field; empty with nothing typed
    bool valido = false;  // a CPF or CNPJ whose check digits agree
};

// Judges the document from its characters without punctuation (11 digits = CPF, 14 characters = CNPJ,
// whose first 12 may be capital letters).
Conferencia conferir(const QString &caracteres);

} // namespace ConsultarRegras
