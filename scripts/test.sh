#!/usr/bin/env bash
# Sets up, builds everything and runs every test under the offscreen platform.
#   scripts/test.sh                  the normal run (what CI runs), in build/
#   scripts/test.sh --sanitizadores  the same suite built with AddressSanitizer (leak checking on) and
#                                    UndefinedBehaviorSanitizer, in build-sanitizadores/; the first
#                                    report ends the test that made it. Suppressions, each with its
#                                    reason: tests/sanitizadores.supp.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/setup.sh"

if [ "${1:-}" = "--sanitizadores" ]; then
  export TARVELA_BUILD="${TARVELA_BUILD:-$raiz/build-sanitizadores}"
  export TARVELA_CMAKE_OPCOES="-DTARVELA_SANITIZADORES=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo"
  supressoes="$TARVELA_BUILD/supressoes"
  mkdir -p "$supressoes"
  # One file for the project; each sanitizer reads only its own kinds of entry.
  grep -E '^leak:' "$raiz/tests/sanitizadores.supp" > "$supressoes/lsan.supp" || true
  grep -E '^(alignment|bool|bounds|enum|float-cast-overflow|function|implicit-|integer-divide-by-zero|nonnull-attribute|null|object-size|pointer-overflow|return|returns-nonnull-attribute|shift|signed-integer-overflow|unreachable|unsigned-integer-overflow|vla-bound|vptr):' \
    "$raiz/tests/sanitizadores.supp" > "$supressoes/ubsan.supp" || true
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=0:detect_odr_violation=0"
  export LSAN_OPTIONS="suppressions=$supressoes/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supressoes/ubsan.supp"
fi

"$raiz/scripts/build.sh"
cd "${TARVELA_BUILD:-$raiz/build}"

# A throwaway PostgreSQL server on 127.0.0.1 for the shared archive's tests, removed at the end even when a
# test fails; its address reaches the tests only, through TARVELA_TESTE_PG (the program takes a server only
# from its settings). Under this script those tests must run: they fail instead of skipping.
pg="$(mktemp -d "${TMPDIR:-/tmp}/tarvela-pg.XXXXXX")"
trap '"$raiz/scripts/pg-teste.sh" remover "$pg" >/dev/null 2>&1 || true' EXIT
"$raiz/scripts/pg-teste.sh" iniciar "$pg"
export TARVELA_TESTE_PG="$pg" TARVELA_TESTE_PG_OBRIGATORIO=1

export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$(nproc)"
