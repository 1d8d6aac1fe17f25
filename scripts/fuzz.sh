#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer) into
# build-fuzz/ — never the normal build — seeds their corpora from the tests' fixtures and runs them.
#
#   scripts/fuzz.sh                      # builds, then runs every target for 600 s, one after the other
#   scripts/fuzz.sh 60 fuzz_listagem     # runs only the named targets, for 60 s each
#   scripts/fuzz.sh --so-compilar        # builds and seeds only
#
# Corpora grow in build-fuzz/corpora/<target>; a crash or a broken property leaves its input in
# build-fuzz/achados/<target>/ and the script ends with an error. Logs in build-fuzz/logs/.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
pasta="${TARVELA_FUZZ_BUILD:-$raiz/build-fuzz}"
"$raiz/scripts/setup.sh" --fuzz

lancador=()
if command -v ccache >/dev/null 2>&1; then lancador=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$raiz/fuzz" -B "$pasta" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ "${lancador[@]}" >/dev/null
cmake --build "$pasta" --parallel "$(nproc)"

todos=(fuzz_interpretacao fuzz_relatorio fuzz_listagem fuzz_versao fuzz_documento fuzz_mascara fuzz_resposta_guardada
       fuzz_servico fuzz_hash)
segundos=600
if [ "${1:-}" = "--so-compilar" ]; then segundos=0; shift; fi
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then segundos="$1"; shift; fi
alvos=("$@")
[ ${#alvos[@]} -gt 0 ] || alvos=("${todos[@]}")

# Corpora start from the fixtures; what the fuzzer adds stays there for the next run.
"$pasta/sementes" "$pasta/corpora" "$raiz" >/dev/null
[ "$segundos" -gt 0 ] || exit 0

# Local time conversions re-read the zone file on every call without TZ.
export TZ="${TZ:-America/Sao_Paulo}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
export QT_QPA_PLATFORM=offscreen
mkdir -p "$pasta/logs"
falhou=0
for alvo in "${alvos[@]}"; do
  nome="${alvo#fuzz_}"
  mkdir -p "$pasta/corpora/$nome" "$pasta/achados/$nome"
  log="$pasta/logs/$alvo.log"
  echo "== $alvo: ${segundos}s"
  if ! "$pasta/$alvo" -max_total_time="$segundos" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
      -artifact_prefix="$pasta/achados/$nome/" -print_final_stats=1 \
      "$pasta/corpora/$nome" >"$log" 2>&1; then
    falhou=1
    echo "   ACHADO: veja $log e $pasta/achados/$nome/"
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|^#[0-9]+.*DONE' "$log" | sed 's/^/   /' || true
done
exit $falhou
