#!/usr/bin/env bash
# Installs what is needed, builds, and starts Setara on the bundled sample data.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

scripts/install-deps.sh

BUILD="$ROOT/build/release"
JOBS="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSETARA_BUILD_TESTS=OFF -DSETARA_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS" --target Setara

# The program's folders live under one root; by default a folder of the
# checkout, so that a first run touches nothing in the user's home.
export SETARA_HOME="${SETARA_HOME:-$ROOT/build/setara-home}"
mkdir -p "$SETARA_HOME"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting Setara without a visible window (QT_QPA_PLATFORM=offscreen)." >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec "$BUILD/app/Setara" "$@"
