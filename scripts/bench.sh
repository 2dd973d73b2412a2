#!/usr/bin/env bash
# Builds the benchmarks in a Release tree of their own (no sanitizers, no
# tests) and runs every one, printing its counters: exchanges per second,
# line-time ratios, settings per second, the trace viewer's times and the
# rest. The window benchmarks (panels, frame, trace viewer) are built when Qt
# is installed; only the benchmarks, the relay and the program itself (whose
# start as a process is timed) are built, not the tools.
#
#   scripts/bench.sh [benchmark arguments]      e.g. --benchmark_filter='PeticionRespuesta|Transferencia'
#
# The link benchmarks start the test relay, built here too. Figures mean
# most on a quiet machine.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

scripts/install-deps.sh

BUILD="$ROOT/build/bench"
JOBS="$(nproc 2>/dev/null || echo 2)"
GUI=OFF
if pkg-config --exists Qt6Widgets 2>/dev/null; then
  GUI=ON
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DSETARA_BUILD_TESTS=OFF -DSETARA_BUILD_BENCH=ON -DSETARA_BUILD_GUI="$GUI" -DSETARA_BUILD_RELAY=ON
cmake --build "$BUILD" -j "$JOBS" --target setara_benchmarks

mapfile -t PROGRAMAS < <(find "$BUILD/bench" -type f -name '*_bench' -perm -u+x | sort)
if [ ${#PROGRAMAS[@]} -eq 0 ]; then
  echo "No benchmark was built in $BUILD/bench." >&2
  exit 1
fi

# Each runs in a folder of its own, so that nothing it leaves lands in the tree.
TRABAJO="$(mktemp -d)"
trap 'rm -rf "$TRABAJO"' EXIT
fallos=0
for programa in "${PROGRAMAS[@]}"; do
  echo "== ${programa#"$ROOT"/}"
  (cd "$TRABAJO" && "$programa" --benchmark_counters_tabular=true "$@") || {
    echo "== ${programa##*/} failed" >&2
    fallos=1
  }
done
exit "$fallos"
