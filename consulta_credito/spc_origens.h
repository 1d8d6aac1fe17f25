#pragma once

#include <QString>
#include <QUrl>

// Where the bureau lives. The real addresses are fixed here; tests may point the library at a
// fake on this machine, and only at one on this machine, so an operator's credentials can never
// be sent anywhere else by a stray setting.
namespace ConsultaCredito {

namespace Origens {
inline constexpr char producao[] = "https://servicos.spc.org.br";
inline constexpr char treinamento[] = "https://treina.spc.org.br";
// The bureau's web-service namespace; the product listing's SOAP action is built on it.
inline constexpr char espacoWebService[] = "http://webservice.consulta.spcjava.spcbrasil.org";

inline constexpr char caminhoConsulta[] = "/spcconsulta/recurso/consulta/padrao";
inline constexpr char caminhoProdutos[] = "/spc/remoting/ws/consulta/consultaWebService";
} // namespace Origens

// Origin for an environment key: exactly "producao" gives production, anything else training.
QUrl origemDe(const QString &ambiente);

// Test hook, set from code only. Accepts only http/https origins on a loopback address
// (127.0.0.0/8, ::1, "localhost"), without user, path, query or fragment; refuses anything
// else and then changes nothing.
bool usarOrigensDeTeste(const QUrl &producao, const QUrl &treinamento);
// Back to the bureau's real origins.
void usarOrigensReais();
// Whether `origem` would be accepted by usarOrigensDeTeste.
bool origemLocal(const QUrl &origem);

} // namespace ConsultaCredito
