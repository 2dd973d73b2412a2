#!/usr/bin/env bash
# Builds the program and takes pictures of its login and users dialogs, the
# configuration save dialog, the configuration choice (dialog 273), the
# installation chooser and editor, the session-open dialogs, the settings
# lists, the table choice, the unsaved-records question, a list's context
# menu and the coloured toolbar on a
# virtual X server, as a user would see them, in Spanish and in English:
# build/capturas/*.png. Every run starts from a fresh set of the program's
# folders, so the users are the shipped ones.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

# The virtual X server and the window manager only this script needs.
scripts/install-deps.sh xvfb xauth openbox

BUILD="$ROOT/build/release"
JOBS="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSETARA_BUILD_TESTS=OFF -DSETARA_BUILD_BENCH=OFF
cmake --build "$BUILD" -j "$JOBS" --target setara_capturas

SALIDA="$ROOT/build/capturas"
mkdir -p "$SALIDA"
HOME_PRUEBA="$(mktemp -d)"
trap 'rm -rf "$HOME_PRUEBA"' EXIT

# A window manager gives the dialogs their title bars.
SETARA_HOME="$HOME_PRUEBA" QT_QPA_PLATFORM=xcb CAPTURAS="$BUILD/app/setara_capturas" SALIDA="$SALIDA" \
  xvfb-run -a -s "-screen 0 1024x768x24" sh -c \
  'openbox --sm-disable & wm=$!; sleep 1; "$CAPTURAS" "$SALIDA"; r=$?; kill $wm; exit $r'

ls -l "$SALIDA"
