#!/usr/bin/env bash
# Builds the profile reader's fuzz target with clang (libFuzzer with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs it for a bounded
# time, seeded with the sample profiles. Separate from scripts/test.sh and CI.
#
#   scripts/fuzz-perfiles.sh [seconds]      (default 60)
#
# Findings are left in build/fuzz/hallazgos.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

SEGUNDOS="${1:-60}"
if ! command -v clang++ >/dev/null 2>&1; then
  echo "clang++ is needed for the fuzz target (Debian: clang, libclang-rt-dev)." >&2
  exit 1
fi

BUILD="$ROOT/build/fuzz"
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
  -DSETARA_FUZZ=ON -DSETARA_BUILD_TESTS=OFF -DSETARA_BUILD_BENCH=OFF -DSETARA_BUILD_GUI=OFF
cmake --build "$BUILD" --target perfil_fuzz

CORPUS="$BUILD/corpus_perfil"
HALLAZGOS="$BUILD/hallazgos"
mkdir -p "$CORPUS" "$HALLAZGOS"
cp data/programdata/Vantor/Setara-DataBase/PerfilesProcome/*.prp "$CORPUS/"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$BUILD/fuzz/perfil_fuzz" -max_total_time="$SEGUNDOS" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$HALLAZGOS/" "$CORPUS"
