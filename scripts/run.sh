#!/usr/bin/env bash
# Installs what is needed, builds, and starts Setara on the bundled sample data.
# Also builds the test relay (build/release/tests/relay/setara_rele; its
# --help tells how to start it).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

# The program opens with a login window: without a display it would wait for
# ever behind a window nobody can see.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<'FIN'
scripts/run.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset), and Setara
opens with a login window. Start it from a desktop session (or over ssh -X).
On a machine without a screen, xvfb-run -a scripts/run.sh gives it a virtual
X server (Debian package xvfb), where nothing is seen: scripts/capturas.sh
takes pictures of the dialogs that way.
FIN
  exit 1
fi

# The same packages scripts/test.sh installs: once either has run, no apt
# command runs here, and a normal user needs no root.
scripts/install-deps.sh

BUILD="$ROOT/build/release"
# JOBS sets the build's job count (all processors by default).
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSETARA_BUILD_TESTS=OFF -DSETARA_BUILD_BENCH=OFF -DSETARA_BUILD_RELAY=ON
cmake --build "$BUILD" -j "$JOBS" --target Setara setara_rele

# The program's folders live under one root; by default a folder of the
# checkout, so that a first run touches nothing in the user's home.
export SETARA_HOME="${SETARA_HOME:-$ROOT/build/setara-home}"
mkdir -p "$SETARA_HOME"

exec "$BUILD/app/Setara" "$@"
