#include "cofre_de_teste.h"

namespace Testes {

namespace {

// Tests never write to the computer's own keyring: a store in memory, alive for the whole program
// (never deleted, so it outlives every test's own store).
const CofreDeTeste *const cofreDoPrograma = new CofreDeTeste;

} // namespace

} // namespace Testes
