#!/usr/bin/env bash
# Sets up, builds everything and runs every test under the offscreen platform.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/setup.sh"
"$raiz/scripts/build.sh"
cd "${TARVELA_BUILD:-$raiz/build}"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$(nproc)"
