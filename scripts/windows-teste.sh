#!/usr/bin/env bash
# The program's Windows-only code, cross-built with MinGW-w64 and run under Wine (Debian's
# g++-mingw-w64-x86-64-posix and wine64, which scripts/setup.sh installs). CTest runs both parts;
# by hand, after scripts/build.sh, `scripts/windows-teste.sh` runs both on build/.
#
#   scripts/windows-teste.sh programa PASTA CASOS
#       builds tests/windows (the checks and their helper child) into PASTA, has the Linux program
#       CASOS write the expected values, and runs the checks under wine64 in a virtual X display
#       (the updater's console window needs one). The Wine prefix lives in PASTA/wine, made at the
#       first run and reused.
#   scripts/windows-teste.sh sintaxe BUILD QT_INCLUDE MOC
#       compiles every other source with a Windows branch (Q_OS_WIN, _WIN32, or the other side of
#       Q_OS_UNIX / Q_OS_LINUX) for Windows with -fsyntax-only: Win32 headers from MinGW-w64, Qt's
#       from this Linux install (Qt for Windows is not available here), each source's .moc made
#       again by MOC for the Windows side. Its files go to BUILD/windows/sintaxe.
#
# Without the tools it says so and exits 77, which CTest reports as skipped.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
sem_ferramenta=77

compilador="${TARVELA_MINGW:-x86_64-w64-mingw32-g++-posix}"
wine="${TARVELA_WINE64:-$(command -v wine64 || true)}"
if [ -z "$wine" ] && [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi

precisa() {
  for ferramenta in "$@"; do
    if [ -z "$ferramenta" ] || ! command -v "$ferramenta" >/dev/null 2>&1; then
      echo "pulado: falta ${ferramenta:-wine64} (scripts/setup.sh instala g++-mingw-w64-x86-64-posix, wine64 e xvfb)"
      exit "$sem_ferramenta"
    fi
  done
}

# One object per source, through ccache when there is one.
compilar() {
  local fonte="$1" objeto="$2"
  shift 2
  local lancador=()
  if command -v ccache >/dev/null 2>&1; then lancador=(ccache); fi
  "${lancador[@]}" "$compilador" -std=c++17 -O2 -fno-exceptions -Wall -Wextra -Werror "$@" -c "$fonte" -o "$objeto"
}

programa() {
  local pasta="$1" casos="$2"
  precisa "$compilador" "$wine" xvfb-run
  local servidor
  servidor="$(dirname "$wine")/wineserver"
  [ -x "$servidor" ] || servidor="$(command -v wineserver || echo wineserver)"
  mkdir -p "$pasta/obj"
  pasta="$(cd "$pasta" && pwd)"

  local inclui=(-I"$raiz/app" -I"$raiz/versao" -I"$raiz/tests/windows")
  local objetos=()
  for fonte in tests/windows/teste_windows.cpp app/login/derivacao_chave_windows.cpp \
               app/base/troca_arquivo_windows.cpp app/linha_de_comando_windows.cpp; do
    local objeto
    objeto="$pasta/obj/$(basename "$fonte" .cpp).o"
    compilar "$raiz/$fonte" "$objeto" "${inclui[@]}"
    objetos+=("$objeto")
  done
  compilar "$raiz/tests/windows/ajudante.cpp" "$pasta/obj/ajudante.o" -municode
  "$compilador" -static -o "$pasta/teste_windows.exe" "${objetos[@]}" -lbcrypt
  "$compilador" -static -municode -o "$pasta/ajudante.exe" "$pasta/obj/ajudante.o" -lshell32

  "$casos" "$pasta/casos.txt"

  export WINEPREFIX="$pasta/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  rm -rf "$pasta/trabalho"
  mkdir -p "$pasta/trabalho"
  cd "$pasta/trabalho"
  # The prefix is made once per build folder (about 10 s); wineserver -k ends Wine's own processes
  # before the virtual display goes away.
  xvfb-run -a -s "-screen 0 800x600x24" bash -c '
    set -u
    if [ ! -f "$WINEPREFIX/.pronto" ]; then
      rm -rf "$WINEPREFIX"
      "$1" wineboot -i >/dev/null 2>&1 && touch "$WINEPREFIX/.pronto" || { echo "wineboot falhou"; exit 1; }
    fi
    "$1" ../teste_windows.exe ../casos.txt ../ajudante.exe
    codigo=$?
    "$2" -k 2>/dev/null || true
    exit $codigo' _ "$wine" "$servidor"
}

sintaxe() {
  local build="$1" qt="$2" moc="$3"
  precisa "$compilador"
  build="$(cd "$build" && pwd)"
  local inclui=() qt_moc=() qt_sistema=() define=(-DQT_NO_KEYWORDS_FOR_EXCEPTIONS)
  # Qt's as system headers for the compiler, as CMake passes them: their warnings are Qt's.
  for modulo in "" QtCore QtGui QtWidgets QtNetwork QtSql QtTest QtHttpServer QtWebSockets; do
    qt_moc+=(-I"$qt/$modulo")
    qt_sistema+=(-isystem "$qt/$modulo")
  done
  for pasta in app acesso consulta_credito versao tests/support tests/support/local bench/apoio demo; do
    inclui+=(-I"$raiz/$pasta")
  done
  # As CMake defines them for targets that link these modules (QtTest's GUI helpers need them).
  for modulo in CORE GUI WIDGETS NETWORK SQL TESTLIB HTTPSERVER WEBSOCKETS; do define+=(-DQT_${modulo}_LIB); done

  # A source's own .moc must come from its Windows side, so moc runs again with the cross
  # compiler's predefined macros.
  local geradas="$build/windows/sintaxe"
  rm -rf "$geradas"
  mkdir -p "$geradas"
  "$compilador" -std=c++17 -dM -E -x c++ /dev/null > "$geradas/predefinidos.h"

  local fontes
  mapfile -t fontes < <(cd "$raiz" && grep -rlE 'Q_OS_(WIN|UNIX|LINUX)|_WIN32' --include='*.cpp' \
                          app acesso consulta_credito versao tests bench demo \
                        | grep -v -e '^tests/windows/' -e '_windows\.cpp$' | sort)
  local falhas=0
  for fonte in "${fontes[@]}"; do
    local extra=() ok=1
    local incluido
    incluido="$(sed -n 's/^#include "\([A-Za-z0-9_]*\.moc\)"$/\1/p' "$raiz/$fonte")"
    if [ -n "$incluido" ]; then
      mkdir -p "$geradas/$(basename "$fonte" .cpp)"
      "$moc" --include "$geradas/predefinidos.h" "${define[@]}" "${inclui[@]}" "${qt_moc[@]}" "$raiz/$fonte" \
        -o "$geradas/$(basename "$fonte" .cpp)/$incluido" || ok=0
      extra=(-I"$geradas/$(basename "$fonte" .cpp)")
    fi
    if [ "$ok" = 1 ] && "$compilador" -std=c++17 -fsyntax-only -fno-exceptions -Wall -Wextra -Werror \
         "${define[@]}" "${extra[@]}" "${inclui[@]}" "${qt_sistema[@]}" "$raiz/$fonte"; then
      echo "PASS   : $fonte"
    else
      echo "FAIL!  : $fonte"
      falhas=$((falhas + 1))
    fi
  done
  echo "Totals: $((${#fontes[@]} - falhas)) passed, $falhas failed"
  [ "$falhas" -eq 0 ] && [ "${#fontes[@]}" -gt 0 ]
}

case "${1:-}" in
  programa) programa "$2" "$3" ;;
  sintaxe) sintaxe "$2" "$3" "$4" ;;
  "")
    build="${TARVELA_BUILD:-$raiz/build}"
    sintaxe "$build" "$(dirname "$(find /usr/include -maxdepth 3 -type d -name QtCore -path '*qt6*' | head -1)")" \
      "$(find /usr/lib -path '*qt6/libexec/moc' | head -1)"
    programa "$build/windows" "$build/testes/casos_windows/casos_windows"
    ;;
  *) echo "uso: $0 [programa PASTA CASOS | sintaxe BUILD QT_INCLUDE MOC]" >&2; exit 2 ;;
esac
