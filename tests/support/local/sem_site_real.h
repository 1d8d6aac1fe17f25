#pragma once

// Test programs that build the main window never reach the real download site: until a test
// points the update check at its own fake, the check goes to a closed port on this machine.
namespace Testes {

void semSiteReal();

} // namespace Testes
