#!/usr/bin/env bash
# Names each test case that the last ctest run in a build folder skipped,
# with the reason it gave (GTEST_SKIP() << reason); ctest itself names only
# the suite, as "(Skipped)". Prints nothing when no case was skipped.
#
#   scripts/casos_saltados.sh [build folder]     (default build/asan)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
LOG="${1:-$ROOT/build/asan}/Testing/Temporary/LastTest.log"
[ -f "$LOG" ] || exit 0
# gtest writes "<file>:<line>: Skipped", the reason's lines, then
# "[  SKIPPED ] Suite.Case (<n> ms)".
awk '
  /^\[ RUN      \] / { en = 0; next }
  /: Skipped$/ { en = 1; motivo = ""; next }
  /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ {
    caso = $0
    sub(/^\[  SKIPPED \] /, "", caso)
    sub(/ \([0-9]+ ms\)$/, "", caso)
    if (!n++) print "Skipped test cases:"
    print "  " caso ": " motivo
    en = 0
    next
  }
  en { motivo = motivo (motivo == "" ? "" : " ") $0 }
' "$LOG"
