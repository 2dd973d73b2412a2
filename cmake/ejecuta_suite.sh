#!/bin/sh
# Runs a test program as ctest runs one of its suites (cmake/SetaraSuites.cmake)
# and fails a run cut short. gtest removes the file TEST_PREMATURE_EXIT_FILE
# names only when it has run every case it was asked for: a case that ends
# the program first (exit(0), _exit(0) after a failure, exit(77) after a
# skip) leaves it behind, whatever the exit code says. A run that reached no
# case (a filter that matches none, a repeat count of 0) fails too: its
# report, which gtest writes at the end of a run, names no case. So does a
# run whose report counts a failure, though the program ended with 0 or
# with the code of a skip (a handler at exit that rewrote its code).
#   ejecuta_suite.sh <program> <arguments...>
#   ejecuta_suite.sh --lista <program>     lists the program's cases
#
# gtest takes its flags from the environment too: the caller's (a filter, a
# repeat count, a shard of the cases, an output file) would run other cases
# than the suite's, or none, and pass. The run and the list take none of them.
for v in $(env | sed -n 's/^\(GTEST_[A-Za-z0-9_]*\)=.*/\1/p'); do
  unset "$v"
done
unset TESTBRIDGE_TEST_ONLY TESTBRIDGE_TEST_RUNNER_FAIL_FAST XML_OUTPUT_FILE TEST_PREMATURE_EXIT_FILE
if [ "$1" = "--lista" ]; then
  exec "$2" --gtest_list_tests
fi
marca="$(mktemp "${TMPDIR:-/tmp}/setara-suite.XXXXXX")" || exit 1
informe="$(mktemp "${TMPDIR:-/tmp}/setara-informe.XXXXXX")" || {
  rm -f "$marca"
  exit 1
}
trap 'rm -f "$marca" "$informe"' EXIT
trap 'exit 1' HUP INT TERM
# The report given last: the caller's own --gtest_output does not take it away.
TEST_PREMATURE_EXIT_FILE="$marca" "$@" "--gtest_output=xml:$informe"
rc=$?
if [ -e "$marca" ]; then
  echo "$1 ended (exit code $rc) before it had run every case it was asked for" >&2
  exit 1
fi
if ! grep -q '<testcase ' "$informe"; then
  echo "$1 ran no case (exit code $rc): no case matched what it was asked for" >&2
  exit 1
fi
# The count of the report's first element, the run's own (<testsuites ...>).
fallos="$(sed -n 's/^<testsuites [^>]* failures="\([0-9]*\)".*/\1/p' "$informe" | head -n 1)"
if [ "${fallos:-0}" != 0 ] && { [ "$rc" -eq 0 ] || [ "$rc" -eq "${SETARA_CODIGO_SALTADO:-77}" ]; }; then
  echo "$1 ended with exit code $rc, but its report counts $fallos failed case(s)" >&2
  exit 1
fi
exit "$rc"
