#!/usr/bin/env bash
# Configures and builds the whole project (program, libraries, tests, benchmarks) in Release.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
pasta="${TARVELA_BUILD:-$raiz/build}"
lancador=()
if command -v ccache >/dev/null 2>&1; then lancador=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# TARVELA_CMAKE_OPCOES: extra options for the configure step (the sanitizer run passes its own).
# shellcheck disable=SC2086
cmake -S "$raiz" -B "$pasta" -G Ninja -DCMAKE_BUILD_TYPE=Release ${TARVELA_CMAKE_OPCOES:-} "${lancador[@]}" >/dev/null

# When sources come or go, make moc look at every header again: with Ninja, CMake's automoc step
# does not rerun for a header it has never seen, and a new Q_OBJECT class would fail to link.
fontes="$(cd "$raiz" && find app kit_tela consulta_credito acesso versao tests bench demo \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort | sha1sum)"
if [ "$(cat "$pasta/.fontes" 2>/dev/null || true)" != "$fontes" ]; then
  find "$pasta" -path '*_autogen/timestamp' -delete
  printf '%s\n' "$fontes" > "$pasta/.fontes"
fi

cmake --build "$pasta" --parallel "$(nproc)" "$@"
