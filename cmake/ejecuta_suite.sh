#!/bin/sh
# Runs a test program as ctest runs one of its suites (cmake/SetaraSuites.cmake)
# and fails a run cut short. gtest removes the file TEST_PREMATURE_EXIT_FILE
# names only when it has run every case it was asked for: a case that ends
# the program first (exit(0), _exit(0) after a failure, exit(77) after a
# skip) leaves it behind, whatever the exit code says.
#   ejecuta_suite.sh <program> <arguments...>
marca="$(mktemp "${TMPDIR:-/tmp}/setara-suite.XXXXXX")" || exit 1
trap 'rm -f "$marca"' EXIT
trap 'exit 1' HUP INT TERM
TEST_PREMATURE_EXIT_FILE="$marca" "$@"
rc=$?
if [ -e "$marca" ]; then
  echo "$1 ended (exit code $rc) before it had run every case it was asked for" >&2
  exit 1
fi
exit "$rc"
