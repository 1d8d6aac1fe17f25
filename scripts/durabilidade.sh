#!/usr/bin/env bash
# The long kill-during-write run (kept out of CI, which runs 20 kills of each kind):
# records consultations and makes backups in a child killed with SIGKILL N times each (default 200).
#   scripts/durabilidade.sh [N]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
pasta="${TARVELA_BUILD:-$raiz/build}"
"$raiz/scripts/build.sh" --target test_durabilidade
cd "$pasta/testes/test_durabilidade"
# Far more than Qt Test's 5 minutes per test function.
TARVELA_MORTES="${1:-200}" QTEST_FUNCTION_TIMEOUT=7200000 QT_QPA_PLATFORM=offscreen ./test_durabilidade
