#!/usr/bin/env bash
# cmake/SetaraSuites.cmake as ctest meets it: tests/suites/proyecto registers
# the suites of a program (tests/suites/suites_prueba.cpp or a stand-in)
# and ctest runs them.
#   filtro  a gtest filter in the environment of the first run shapes
#           neither that list nor the one kept: a plain run after it runs
#           every suite, and a list kept by an older runner is made again.
#   entorno the caller's gtest settings in the environment (a repeat count
#           of 0, a shard of the cases, a filter, disabled cases run) shape
#           no run: every suite runs whole and ends as it does without them;
#           and cmake/ejecuta_suite.sh fails a run that reached no case (a
#           filter that matches none, a repeat count of 0 given to it).
#   vacio   a program that lists no case, or fails to list, is one failing
#           test named after it, on every run.
#   saltos  a suite with a skipped or disabled case and no failure shows as
#           skipped, a skip beside a failure fails, so does a skip after
#           which the program ends with a code of failure, so does a run
#           cut short by a case that ends the program (with 0, or with the
#           skip's code after a skip), so does one whose report counts a
#           failure though a handler at exit ended it with 0, and
#           scripts/casos_saltados.sh names the skipped case and its reason.
#   ocultos a failure that gtest's exit code and its report's count of
#           failed cases leave out fails the suite, each named for what
#           tells it: a failure then an end with the skip's code (not
#           skipped), a failure in a suite's TearDownTestSuite or in an
#           environment's TearDown then an end with 0, a report cut short,
#           an output that lacks gtest's closing lines; the caller's
#           arguments for a brief or coloured output hide none of them.
set -euo pipefail
ROOT="$1"
PROGRAMA="$2"
CASO="$3"
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT

falla() {
  echo "$*"
  exit 1
}

# The program is copied so that a case can make it newer or replace it.
cp "$PROGRAMA" "$T/programa"
configura() {
  cmake -S "$ROOT/tests/suites/proyecto" -B "$T/b" -DPROGRAMA="$T/programa" \
    -DSUITES="$ROOT/cmake/SetaraSuites.cmake" >"$T/cmake.log" 2>&1 || falla "configure failed: $(cat "$T/cmake.log")"
}
# ctest in the project; its output in $T/salida, its exit code in $rc.
ctest_() {
  rc=0
  (cd "$T/b" && ctest "$@") >"$T/salida" 2>&1 || rc=$?
}
# What ctest kept of one test's run: its output and the runner's reasons.
registro() {
  sed -n "/^[0-9]*\/[0-9]* Testing: $1\$/,/^\"$1\" end time/p" "$T/b/Testing/Temporary/LastTest.log"
}
# The runner's reason for a failed test, in what ctest kept of its run.
razon() {
  registro "$1" | grep -qF -- "$2" || falla "$1: '$2' not said: $(registro "$1")"
}
# The status ctest gave a test: Passed, ***Failed, ***Skipped...
estado() {
  sed -n "s|^ *[0-9]*/[0-9]* Test *#[0-9]*: $1 \.* *\([^ ]*\).*|\1|p" "$T/salida"
}
espera() {
  local e
  e="$(estado "$1")"
  [ "$e" = "$2" ] || falla "$1: '$e', not '$2': $(cat "$T/salida")"
}
TODAS="Alpha Beta Saltada SaltadaYFallida SaltadaSalidaTres CortadaConCero CortadaConSalto CortadaTrasFallo FallaYSaleConCero
  FallaYSaleConSalto BajaFallida EntornoFallido InformeCortado SalidaPerdida Desactivada"

case "$CASO" in
  filtro)
    configura
    GTEST_FILTER='Alpha.*' GTEST_ALSO_RUN_DISABLED_TESTS=1 ctest_
    for s in $TODAS; do [ -n "$(estado "$s")" ] || falla "filtered first run: $s not run: $(cat "$T/salida")"; done
    ctest_
    for s in $TODAS; do [ -n "$(estado "$s")" ] || falla "plain run after a filtered one: $s not run: $(cat "$T/salida")"; done
    espera Beta '***Failed'
    [ "$rc" -ne 0 ] || falla "a failing suite and ctest exits 0: $(cat "$T/salida")"
    # A list such as an older runner kept, made under a filter and newer
    # than the program, is not taken.
    printf 'Alpha=1' >"$T/b/suites.txt"
    touch -d '+1 minute' "$T/b/suites.txt"
    ctest_ -N
    grep -q ' Beta$' "$T/salida" || falla "an old list of Alpha alone was kept: $(cat "$T/salida")"
    ;;
  entorno)
    configura
    # What every suite is without the caller's settings.
    ctest_
    for s in $TODAS; do eval "solo_$s=\"\$(estado $s)\""; done
    for ajuste in GTEST_REPEAT=0 "GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=1" "GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=0" \
      "GTEST_FILTER=Alpha.*" GTEST_ALSO_RUN_DISABLED_TESTS=1 GTEST_FAIL_FAST=1 "GTEST_OUTPUT=xml:$T/otro.xml"; do
      # shellcheck disable=SC2086 # the words are the settings
      rc=0
      (cd "$T/b" && env $ajuste ctest) >"$T/salida" 2>&1 || rc=$?
      for s in $TODAS; do
        eval "antes=\"\$solo_$s\""
        espera "$s" "$antes"
      done
      [ "$rc" -ne 0 ] || falla "$ajuste: a failing suite and ctest exits 0: $(cat "$T/salida")"
    done
    espera Beta '***Failed'
    espera Desactivada '***Skipped'
    # Given to the runner itself: a filter that matches no case, or no
    # repeat, reaches no case and fails; the suite's own filter passes.
    for argumento in '--gtest_filter=Falla.*' '--gtest_repeat=0'; do
      rc=0
      sh "$ROOT/cmake/ejecuta_suite.sh" "$T/programa" --gtest_filter='Alpha.*' "$argumento" >"$T/salida" 2>&1 || rc=$?
      [ "$rc" -ne 0 ] || falla "$argumento: a run of no case exits 0: $(cat "$T/salida")"
      grep -q 'ran no case' "$T/salida" || falla "$argumento: no reason given: $(cat "$T/salida")"
    done
    GTEST_REPEAT=0 GTEST_FILTER='Nada.*' sh "$ROOT/cmake/ejecuta_suite.sh" "$T/programa" --gtest_filter='Alpha.*' \
      >"$T/salida" 2>&1 || falla "the suite's own filter fails: $(cat "$T/salida")"
    grep -q '\[  PASSED  \] 1 test' "$T/salida" || falla "Alpha did not run: $(cat "$T/salida")"
    ;;
  vacio)
    printf '#!/bin/sh\nexit 0\n' >"$T/programa"
    configura
    for vez in 1 2; do
      ctest_
      [ "$rc" -ne 0 ] || falla "run $vez: a program listing nothing and ctest exits 0: $(cat "$T/salida")"
      espera "$T/programa_NOT_LISTED" '***Failed'
      # The failing test's own output: cmake's warning is wrapped to its width.
      grep -q 'listed no test case' "$T/b/Testing/Temporary/LastTest.log" || falla "no reason given: $(cat "$T/salida")"
    done
    [ ! -e "$T/b/suites.txt" ] || falla "an empty list was kept: $(cat "$T/b/suites.txt")"
    # A program that cannot list, after one that could: not the old list.
    cp "$PROGRAMA" "$T/programa"
    ctest_ -N
    grep -q ' Alpha$' "$T/salida" || falla "suites not listed: $(cat "$T/salida")"
    printf '#!/bin/sh\necho roto >&2\nexit 3\n' >"$T/programa"
    touch -d '+1 minute' "$T/programa"
    ctest_
    [ "$rc" -ne 0 ] || falla "a program failing to list and ctest exits 0: $(cat "$T/salida")"
    espera "$T/programa_NOT_LISTED" '***Failed'
    grep -q 'failed (3): roto' "$T/b/Testing/Temporary/LastTest.log" || falla "no reason given: $(cat "$T/salida")"
    ;;
  saltos)
    configura
    ctest_
    espera Alpha Passed
    espera Beta '***Failed'
    espera Saltada '***Skipped'
    espera SaltadaYFallida '***Failed'
    espera SaltadaSalidaTres '***Failed'
    espera CortadaConCero '***Failed'
    espera CortadaConSalto '***Failed'
    espera CortadaTrasFallo '***Failed'
    grep -q 'before it had run every case it was asked for' "$T/b/Testing/Temporary/LastTest.log" ||
      falla "a run cut short is not named: $(cat "$T/b/Testing/Temporary/LastTest.log")"
    espera FallaYSaleConCero '***Failed'
    razon FallaYSaleConCero 'ended with exit code 0, but its report names 1 failure(s)'
    espera Desactivada '***Skipped'
    "$ROOT/scripts/casos_saltados.sh" "$T/b" >"$T/saltados"
    grep -qx '  Saltada.Salta: falta una propiedad de la maquina' "$T/saltados" ||
      falla "skipped case not named with its reason: $(cat "$T/saltados")"
    ;;
  ocultos)
    configura
    ctest_
    for s in FallaYSaleConSalto BajaFallida EntornoFallido InformeCortado SalidaPerdida; do espera "$s" '***Failed'; done
    razon FallaYSaleConSalto 'ended with exit code 77, but its report names 1 failure(s)'
    razon FallaYSaleConSalto '  [  FAILED  ] FallaYSaleConSalto.Falla'
    razon BajaFallida 'ended with exit code 0, but its output shows a failure:'
    razon BajaFallida '  [  FAILED  ] BajaFallida: SetUpTestSuite or TearDownTestSuite'
    razon EntornoFallido 'ended with exit code 0, but its report names 1 failure(s)'
    razon EntornoFallido 'ended with exit code 0, but its output shows a failure:'
    razon InformeCortado 'with a report cut short: it lacks its end (</testsuites>)'
    razon SalidaPerdida "but its output lacks gtest's closing lines"
    # The run's output still reaches ctest whole.
    registro Alpha | grep -qx '\[  PASSED  \] 1 test\.' || falla "Alpha's output not kept: $(registro Alpha)"
    # A brief output names no failure of a suite's tear-down, a coloured one
    # starts its lines with colour codes: the runner takes neither.
    for suite in Alpha:0 Saltada:77 BajaFallida:1; do
      rc=0
      SETARA_CODIGO_SALTADO=77 sh "$ROOT/cmake/ejecuta_suite.sh" "$T/programa" "--gtest_filter=${suite%:*}.*" \
        --gtest_brief=1 --gtest_color=yes >"$T/salida" 2>&1 || rc=$?
      [ "$rc" = "${suite#*:}" ] || falla "${suite%:*}, brief and coloured: exit code $rc: $(cat "$T/salida")"
    done
    grep -q 'BajaFallida: SetUpTestSuite or TearDownTestSuite' "$T/salida" || falla "no reason given: $(cat "$T/salida")"
    ;;
  *)
    falla "unknown case $CASO"
    ;;
esac
