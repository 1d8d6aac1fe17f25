#pragma once

#include <QString>

// The maker's addresses and the program's version, kept in one place. The download site lives in
// the update library (it is the library's peer); everything else the program names is here.
namespace Enderecos {

inline const QString versao = QStringLiteral("0.1.4");

inline const QString site = QStringLiteral("https://www.brivel.com.br");
inline const QString dominioSite = QStringLiteral("brivel.com.br");
inline const QString termos = site + QStringLiteral("/tarvela/termos/");
inline const QString privacidade = site + QStringLiteral("/tarvela/privacidade/");

// The maker's service; TARVELA_API replaces it (for tests and the demo).
inline const QString servico = QStringLiteral("https://api.brivel.com.br");
inline const QString emailSuporte = QStringLiteral("suporte@brivel.com.br");

} // namespace Enderecos
