#!/usr/bin/env bash
# Builds the Linux packages of Tarvela (a .deb and a .tar.gz) into build/pacotes.
# Install the .deb with: sudo apt install ./build/pacotes/tarvela_<versão>_amd64.deb
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
pasta="${TARVELA_BUILD:-$raiz/build}"
"$raiz/scripts/setup.sh"
"$raiz/scripts/build.sh" --target tarvela
cpack --config "$pasta/CPackConfig.cmake" -B "$pasta/pacotes"
ls -1 "$pasta"/pacotes/*.deb "$pasta"/pacotes/*.tar.gz
