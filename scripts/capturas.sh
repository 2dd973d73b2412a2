#!/usr/bin/env bash
# Builds the program and takes pictures of its login and users dialogs, the
# about box, the configuration save dialog, the configuration choice (dialog
# 273, and with the tip over a path its list cuts), the installation chooser
# and editor, the session-open dialogs, the settings
# lists, the table choice, the settings export and import dialogs, the text
# listing's widths (dialog 326) and the printing's table choice, the record
# lists' export dialog, the unsaved-records question, a list's context menu, the coloured toolbar and
# the main frame (an emulation and a live TLS session against the test
# relay, which the picture program starts, in the middle of a settings
# read), the file menu with its recent installations, the settings panel
# read from the relay (its table combo and active table), the settings list
# read from the relay with every group open and a value changed (normal and
# collective view, the tables tooltip, the context menu), the state panel
# while it polls, the actions panel with the options popup and the
# confirmation of an action, the relay search after a scan of the relay on a
# pseudo-terminal, the configuration panel of an
# emulated PUQ50000, the logic-blocks form (an output and a LED of an emulated
# RQMA4000, a logic input of an emulated AKVE3000), the digital-inputs form on
# the GOOSE inputs of an emulated RQMA4000, the signal choice of a setting of
# an emulated WUD21000, the histories and tabulated-data lists with sample
# records, the oscillography viewer's command line, the record lists' request
# and scope dialogs, the events list, the faults list and the fault report of
# an emulated LPDF7200, the settings-file validation with its model filter,
# and the first pages of the logic settings printout (a PDF
# drawn by pdftoppm), on a virtual X server, as a user would see them, in
# Spanish and in English: build/capturas/*.png. Every run starts from a fresh
# set of the program's folders, so the users are the shipped ones. The trace
# viewer is taken too, its lines coloured by kind, and so are the settings
# list's in-place editors over their cells (one editing two settings with its
# mark) and the copy-tables dialog after a copy, and the status synoptic grid
# of an emulated LPDF7200 above its status list. Last, the roads of a
# protection engineer's day walked through the main frame's menus, tree,
# toolbar and dialogs against the test relay (camino<N>_<step>_<lang>.png):
# 1 an installation communicated, its settings read and a value edited in
# place; 2 the status list polled beneath its synoptic grid; 3 the breaker
# order; 4 events (taken also while the link asks again for a message of
# their answer that was lost: the frame greyed under the cancel dialog and
# the try's number beside the receive lamp), faults with their report,
# historicals and tabulated data, and the events again after the status, their narrowed time column
# kept; 5 the oscillography list, and again after the status, its narrowed
# start column kept; 6 the synchrophasors of an LPDF7300 and their phasor
# diagram; 7 an emulated model with its configuration and its settings
# (empty, the print's box that says how to give them values, then their
# default values); 8 a settings file validated with a CID configuration; 9
# another model's settings file imported by mistake, its question answered
# Cancel.
# JOBS sets the build's job count (all processors by default); the argument
# "caminos" takes only the roads.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

# The virtual X server and the window manager only this script needs.
scripts/install-deps.sh xvfb xauth openbox

BUILD="$ROOT/build/release"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSETARA_BUILD_TESTS=OFF -DSETARA_BUILD_BENCH=OFF -DSETARA_BUILD_RELAY=ON
cmake --build "$BUILD" -j "$JOBS" --target setara_capturas setara_rele

SALIDA="$ROOT/build/capturas"
mkdir -p "$SALIDA"
HOME_PRUEBA="$(mktemp -d)"
trap 'rm -rf "$HOME_PRUEBA"' EXIT

# A window manager gives the dialogs their title bars.
SETARA_HOME="$HOME_PRUEBA" QT_QPA_PLATFORM=xcb CAPTURAS="$BUILD/app/setara_capturas" SALIDA="$SALIDA" \
  xvfb-run -a -s "-screen 0 1024x768x24" sh -c \
  'openbox --sm-disable & wm=$!; sleep 1; "$CAPTURAS" "$SALIDA" "$@"; r=$?; kill $wm; exit $r' capturas "$@"

ls -l "$SALIDA"
