#!/bin/sh
# Runs a test program as ctest runs one of its suites (cmake/SetaraSuites.cmake)
# and fails a run that did not show it passed:
# - a run cut short. gtest removes the file TEST_PREMATURE_EXIT_FILE names
#   only when it has run every case it was asked for: a case that ends the
#   program first (exit(0), _exit(0) after a failure, exit(77) after a skip)
#   leaves it behind, whatever the exit code says;
# - a run whose report lacks its end (</testsuites>): gtest does not check
#   its write, and what a cut report leaves out cannot be known;
# - a run that reached no case (a filter that matches none, a repeat count
#   of 0): its report, which gtest writes at the end of a run, names none
#   or is not there;
# - a run that ended with 0 or with the code of a skip (a handler at exit
#   may have rewritten its code) though its report names a failure (the
#   report's count of failed cases leaves out an environment's tear-down)
#   or its output shows one (a line "[  FAILED  ]": only the output tells a
#   failure in a suite's TearDownTestSuite), or though its output lacks
#   gtest's closing lines ("[==========] ... ran.", "[  PASSED  ] ..."),
#   without which the output cannot tell that nothing failed.
# The output still goes to ctest as it comes; a copy is kept for the check.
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
carpeta="$(mktemp -d "${TMPDIR:-/tmp}/setara-suite.XXXXXX")" || exit 1
trap 'rm -rf "$carpeta"' EXIT
trap 'exit 1' HUP INT TERM
marca="$carpeta/marca"
informe="$carpeta/informe.xml"
salida="$carpeta/salida"
codigo="$carpeta/codigo"
# The mark is there before the program starts: one that never reaches gtest
# leaves it too.
: >"$marca" && : >"$informe" || exit 1
# The report, the full output and no colours given last: the caller's own
# flags do not take them away.
{
  TEST_PREMATURE_EXIT_FILE="$marca" "$@" "--gtest_output=xml:$informe" --gtest_brief=0 --gtest_color=no
  echo "$?" >"$codigo"
} | tee "$salida"
rc="$(cat "$codigo" 2>/dev/null)"
case "$rc" in
  '' | *[!0-9]*) rc=1 ;;
esac
if [ -e "$marca" ]; then
  echo "$1 ended (exit code $rc) before it had run every case it was asked for" >&2
  exit 1
fi
# An empty report is one not written: a run of no iteration.
if [ -s "$informe" ] && [ "$(tail -n 1 "$informe")" != "</testsuites>" ]; then
  echo "$1 ended (exit code $rc) with a report cut short: it lacks its end (</testsuites>)" >&2
  exit 1
fi
if ! grep -q '<testcase ' "$informe"; then
  echo "$1 ran no case (exit code $rc): no case matched what it was asked for" >&2
  exit 1
fi
# An exit code of failure fails the run as it is; one of a pass or a skip
# needs the report and the output to agree.
if [ "$rc" -eq 0 ] || [ "$rc" -eq "${SETARA_CODIGO_SALTADO:-77}" ]; then
  falla=0
  fallos="$(grep -c '^ *<failure ' "$informe")"
  if [ "$fallos" != 0 ]; then
    echo "$1 ended with exit code $rc, but its report names $fallos failure(s)" >&2
    falla=1
  fi
  if grep -q '^\[  FAILED  \]' "$salida"; then
    echo "$1 ended with exit code $rc, but its output shows a failure:" >&2
    grep '^\[  FAILED  \]' "$salida" | sed 's/^/  /' >&2
    falla=1
  fi
  if ! grep -Eq '^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran\.' "$salida" ||
    ! grep -Eq '^\[  PASSED  \] [0-9]+ tests?\.$' "$salida"; then
    echo "$1 ended with exit code $rc, but its output lacks gtest's closing lines (\"[==========] ... ran.\", \"[  PASSED  ] ...\")" >&2
    falla=1
  fi
  [ "$falla" = 0 ] || exit 1
fi
exit "$rc"
