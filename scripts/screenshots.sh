#!/usr/bin/env bash
# Takes the screenshots of the README and the user guide (docs/imagens/*.png): the demo's screens
# (fake SPC on 127.0.0.1, training operator) driven under a virtual X display, as an installed copy
# sees them (data in the user's folder of a scratch home).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
pasta="${TARVELA_BUILD:-$raiz/build}"
"$raiz/scripts/setup.sh"
"$raiz/scripts/build.sh" --target tarvela_fotos
mkdir -p "$raiz/docs/imagens"

programa="$pasta/demo/fotos"
# The home's name shows in the settings screen, so it reads like a shop's.
casa="$(mktemp -d /tmp/loja.XXXXXX)"
trap 'rm -rf "$casa" "$programa/dados-na-pasta-do-usuario"' EXIT
cp "$raiz/packaging/linux/dados-na-pasta-do-usuario" "$programa/"
mkdir -m 700 "$casa/.runtime"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$casa" XDG_RUNTIME_DIR="$casa/.runtime" LC_ALL=C.UTF-8 \
  xvfb-run -a -s "-screen 0 1280x1024x24" "$programa/tarvela_fotos" "$raiz/docs/imagens"
