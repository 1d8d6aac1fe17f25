#pragma once

#include <QString>

// This installation's identity: a lower-case UUID made on first use and kept in the settings store
// ("instalacao_id"). Every call to the maker's service carries it.
namespace Instalacao {

QString id();

} // namespace Instalacao
