#!/usr/bin/env bash
# Configures and builds the whole project (program, libraries, tests, benchmarks) in Release.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
pasta="${TARVELA_BUILD:-$raiz/build}"
lancador=()
if command -v ccache >/dev/null 2>&1; then lancador=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$raiz" -B "$pasta" -G Ninja -DCMAKE_BUILD_TYPE=Release "${lancador[@]}" >/dev/null
cmake --build "$pasta" --parallel "$(nproc)" "$@"
