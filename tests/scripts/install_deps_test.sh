#!/usr/bin/env bash
# Once scripts/install-deps.sh has run (scripts/test.sh runs it first), a
# second run must find every package it checks and call no apt at all: with
# apt-get, apt and sudo that fail loudly first in PATH, it succeeds silently.
set -euo pipefail
ROOT="$1"
FALSOS="$(mktemp -d)"
trap 'rm -rf "$FALSOS"' EXIT
for orden in apt-get apt sudo; do
  printf '#!/bin/sh\necho "llamado: %s $*"\nexit 97\n' "$orden" >"$FALSOS/$orden"
  chmod +x "$FALSOS/$orden"
done
salida="$(PATH="$FALSOS:$PATH" "$ROOT/scripts/install-deps.sh" 2>&1)" || {
  echo "install-deps.sh failed with every package installed:"
  echo "$salida"
  exit 1
}
if [ -n "$salida" ]; then
  echo "install-deps.sh said something with every package installed:"
  echo "$salida"
  exit 1
fi
