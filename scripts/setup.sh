#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, only when one is missing.
#   scripts/setup.sh           what the program, its tests and benchmarks need
#   scripts/setup.sh --fuzz    that, plus clang for the fuzz targets (scripts/fuzz.sh)
set -euo pipefail

PACOTES=(
  qt6-base-dev libqt6sql6-sqlite qt6-translations-l10n qt6-httpserver-dev qt6-websockets-dev
  cmake ninja-build g++ ccache zlib1g-dev libssl-dev
  # certificates for the TLS tests of the shared archive
  openssl
  xvfb xauth x11-apps imagemagick poppler-utils
  # the Linux package (cpack), and colour emoji for the screenshots and the package
  dpkg-dev file fonts-noto-color-emoji
  # the shared archive: Qt's PostgreSQL driver, the credential store, and a server for the tests
  libqt6sql6-psql qtkeychain-qt6-dev postgresql
  # the Windows-only code cross-built and run under Wine (64-bit only: no i386 architecture needed)
  g++-mingw-w64-x86-64-posix wine64
)
if [ "${1:-}" = "--fuzz" ]; then
  # clang's libFuzzer and sanitizer run-times, and the symbolizer for their reports
  PACOTES+=(clang libclang-rt-14-dev llvm)
fi

faltando=()
for p in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    faltando+=("$p")
  fi
done

if [ ${#faltando[@]} -gt 0 ]; then
  echo "Instalando: ${faltando[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${faltando[@]}"
fi
