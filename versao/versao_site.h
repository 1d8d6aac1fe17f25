#pragma once

#include <QString>
#include <QUrl>

// The maker's download site, where the version documents and the new versions are published.
// Its address is fixed here; tests and the demo may point the check at a fake site on this
// machine, and only at one on this machine.
namespace BrivelVersao::Site {

inline constexpr char base[] = "https://downloads.brivel.com.br";

// "downloads.brivel.com.br": the host the user is told to download from.
QString host();
// Where the check fetches from now: the real site, or the test origin.
QUrl origem();
// The version document of `programa` at the current origin.
QUrl enderecoDocumento(const QString &programa);

// Test hook, set from code only: an http origin on a loopback address (127.0.0.0/8, ::1,
// "localhost") with at most a port, nothing else. Anything else is refused and changes nothing.
bool usarOrigemDeTeste(const QUrl &origem);
void usarOrigemReal();
bool origemDeTesteAceita(const QUrl &origem);

} // namespace BrivelVersao::Site
