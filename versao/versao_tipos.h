#pragma once

#include <QString>

// The plain records of the update library, shared by its check, its rules and its screens.
namespace BrivelVersao {

// The host as the library sees it.
struct Programa {
    QString programa; // identifier on the download site ("tarvela")
    QString nome;     // name shown to the user ("Tarvela")
    QString versao;   // running version, dotted numbers ("0.1.4")
};

} // namespace BrivelVersao
