#!/usr/bin/env bash
# Sets up, builds everything and runs every test under the offscreen platform.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/setup.sh"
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
