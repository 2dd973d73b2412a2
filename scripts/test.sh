#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through ctest.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

scripts/install-deps.sh

BUILD="$ROOT/build/asan"
JOBS="$(nproc 2>/dev/null || echo 2)"

# Line tables (-g1) are what the sanitizers' reports need to name a file
# and line; full debugging information would double the objects and add
# about a fifth to each compile. -Og keeps the sanitized code quick enough
# to test and compiles in about half the time -O1 takes, most of a
# compile being the generation of the sanitized inline code of the
# standard library's templates. The benchmarks are built and run by
# scripts/bench.sh, not here.
cmake -S . -B "$BUILD" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-g1 -Og" \
  -DCMAKE_C_FLAGS_DEBUG="-g1 -Og" \
  -DSETARA_SANITIZE=ON \
  -DSETARA_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS"

export QT_QPA_PLATFORM=offscreen
# The leak check at a program's end walks every thread's storage; the
# dynamic thread-local storage of the libraries Qt loads with dlopen makes
# GCC 12's leak checker stop on its own fatal error ("Tracer caught signal
# 11") once a suite has loaded enough of them. intercept_tls_get_addr=0 leaves
# that storage out of the walk: a leak is still found, none is hidden.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A leak the system's own libraries keep is left out by name (tests/lsan.supp).
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"
cd "$BUILD"
# Each test suite is one process (see tests/CMakeLists.txt). Most suites
# spend their time waiting on the test relay or on a program they started,
# not computing: twice as many at once as there are processors keeps the
# processors busy.
# A suite with a case skipped shows as "Skipped" in ctest's summary; the
# cases and their reasons are named after it.
estado=0
ctest --output-on-failure -j "$((JOBS * 2))" --timeout 300 || estado=$?
"$ROOT/scripts/casos_saltados.sh" "$BUILD"
exit "$estado"
