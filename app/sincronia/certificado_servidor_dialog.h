#pragma once

#include "compartilhado/arquivo_configuracao.h"
#include "compartilhado/servidor_falhas.h"

class QWidget;

// The question put to the user about the shared archive's server certificate: at the first connection (its
// fingerprint, to compare with the server's own, before it is trusted) and when it changed (both fingerprints;
// the connection stays refused unless the user, having checked the server, accepts the new one).
namespace CertificadoServidorDialog {

// True when the user accepted the certificate of `d` (a new or changed one); the caller then keeps
// `d.certificados.novo` with the settings. Any other failure returns false without asking.
bool perguntar(QWidget *pai, const ArquivoConfiguracao::Configuracao &c, const ServidorFalhas::Diagnostico &d);

} // namespace CertificadoServidorDialog
