#!/usr/bin/env bash
# Sets up, builds and starts Tarvela; its data lives beside the executable (build/app/db, build/app/db-backup).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/setup.sh"
"$raiz/scripts/build.sh" --target tarvela
exec "${TARVELA_BUILD:-$raiz/build}/app/tarvela"
