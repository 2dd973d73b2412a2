#!/usr/bin/env bash
# Builds every fuzz target with clang (libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer) and fuzzes each for a bounded time, seeded with
# its corpus in fuzz/corpus/<reader>/. Separate from CI; scripts/test.sh
# replays the same corpora under the sanitizers.
#
#   scripts/fuzz.sh [seconds per target] [target...]     (default 60, all)
#
# New inputs go to build/fuzz/corpus/<reader>/, findings to
# build/fuzz/hallazgos/<reader>/; copy a finding into fuzz/corpus/<reader>/
# once it is fixed.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

SEGUNDOS="${1:-60}"
shift || true

scripts/install-deps.sh clang libclang-rt-14-dev

BUILD="$ROOT/build/fuzz"
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DSETARA_FUZZ=ON -DSETARA_BUILD_TESTS=OFF -DSETARA_BUILD_BENCH=OFF -DSETARA_BUILD_GUI=OFF >/dev/null

if [ $# -gt 0 ]; then
  TARGETS=()
  for t in "$@"; do TARGETS+=("${t%_fuzz}_fuzz"); done
else
  mapfile -t TARGETS < <(grep -v '^$' "$BUILD/fuzz/targets.txt")
fi
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)" --target "${TARGETS[@]}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
FALLOS=()
for t in "${TARGETS[@]}"; do
  lector="${t%_fuzz}"
  CORPUS="$BUILD/corpus/$lector"
  HALLAZGOS="$BUILD/hallazgos/$lector"
  mkdir -p "$CORPUS" "$HALLAZGOS"
  echo "== $t: $SEGUNDOS s"
  if ! "$BUILD/fuzz/$t" -max_total_time="$SEGUNDOS" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$HALLAZGOS/" "$CORPUS" "$ROOT/fuzz/corpus/$lector" \
       >"$BUILD/$lector.log" 2>&1; then
    echo "   FAILED: see $BUILD/$lector.log and $HALLAZGOS/"
    FALLOS+=("$t")
  else
    grep -E '^stat::number_of_executed_units' "$BUILD/$lector.log" | sed 's/^/   /' || true
  fi
done

if [ ${#FALLOS[@]} -gt 0 ]; then
  echo "Targets with findings: ${FALLOS[*]}" >&2
  exit 1
fi
echo "Every target ran clean."
