# Run by ctest when it starts (a test include file of the test program's
# folder): registers one ctest test per test suite of the program, run as
# one process with --gtest_filter=<suite>.*. A suite's cases share its
# fixture's set-up rules, not a process per case: with the sanitizers a test
# process costs several tenths of a second of start-up, more than most cases.
#
# Expects PROGRAMA (the test program), LISTA (where its suite list is kept
# between runs), ENTORNO (the tests' environment) and TIEMPO_CASO (the
# timeout of one case, in seconds).
if(NOT EXISTS "${PROGRAMA}")
  add_test("${PROGRAMA}_NOT_BUILT" "${PROGRAMA}_NOT_BUILT")
  return()
endif()

# A program whose suites cannot be known is one failing test that says why;
# nothing is kept, so the next run asks again.
function(setara_sin_lista motivo)
  message(WARNING "${motivo}")
  add_test("${PROGRAMA}_NOT_LISTED" sh -c "printf '%s\\n' \"$0\" >&2; exit 1" "${motivo}")
endfunction()

# The list kept names the program it came from (path, size, time); it is
# made again when the program is newer or not that one.
file(SIZE "${PROGRAMA}" tamano)
file(TIMESTAMP "${PROGRAMA}" fecha "%s" UTC)
set(sello "suites de ${PROGRAMA} ${tamano} ${fecha}")
set(suites "")
set(guardada_vale FALSE)
if(EXISTS "${LISTA}" AND NOT "${PROGRAMA}" IS_NEWER_THAN "${LISTA}")
  file(READ "${LISTA}" guardada)
  string(FIND "${guardada}" "\n" fin)
  if(fin GREATER 0)
    string(SUBSTRING "${guardada}" 0 ${fin} sello_guardado)
    math(EXPR fin "${fin} + 1")
    string(SUBSTRING "${guardada}" ${fin} -1 guardadas)
    if(sello_guardado STREQUAL sello)
      set(suites "${guardadas}")
      set(guardada_vale TRUE)
    endif()
  endif()
endif()

get_filename_component(aqui "${CMAKE_CURRENT_LIST_FILE}" DIRECTORY)
if(NOT guardada_vale)
  # gtest takes its flags from the environment too: the caller's (a
  # GTEST_FILTER for one run) must not shape the list kept for every run.
  # cmake/ejecuta_suite.sh lists the cases without them, as it runs them.
  execute_process(COMMAND sh "${aqui}/ejecuta_suite.sh" --lista "${PROGRAMA}"
                  OUTPUT_VARIABLE salida ERROR_VARIABLE error RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0)
    setara_sin_lista("${PROGRAMA} --gtest_list_tests failed (${rc}): ${error}")
    return()
  endif()
  # "Suite." or "Prefix/Suite." (with a "# TypeParam" note after it) starts
  # a suite; its cases follow, indented.
  string(REPLACE ";" "\\;" salida "${salida}")
  string(REPLACE "\n" ";" lineas "${salida}")
  set(actual "")
  set(casos 0)
  set(total 0)
  foreach(linea IN LISTS lineas)
    if(linea MATCHES "^([^ #][^ ]*)\\.")
      if(actual)
        list(APPEND suites "${actual}=${casos}")
      endif()
      set(actual "${CMAKE_MATCH_1}")
      set(casos 0)
    elseif(linea MATCHES "^  [^ ]")
      math(EXPR casos "${casos} + 1")
      math(EXPR total "${total} + 1")
    endif()
  endforeach()
  if(actual)
    list(APPEND suites "${actual}=${casos}")
  endif()
  if(total EQUAL 0)
    setara_sin_lista("${PROGRAMA} --gtest_list_tests listed no test case")
    return()
  endif()
  file(WRITE "${LISTA}" "${sello}\n${suites}")
endif()

# A suite that passes with a case skipped (GTEST_SKIP) or disabled is shown
# skipped: the test programs' main routine (tests/support/main_pruebas.cpp)
# then ends with the code given in SETARA_CODIGO_SALTADO. Only the exit code
# tells: a program that says it skipped a case and then ends with another
# code (a failure, a handler at exit, the leak checker) fails.
set(codigo_saltado 77)

# A run cut short (a case that ends the program before the others ran,
# whatever its exit code), that ran no case, or that ended as a pass or a
# skip with a failure that its report or its output shows fails:
# cmake/ejecuta_suite.sh runs the program without the caller's gtest
# settings, looks at gtest's premature-exit file, at its report (whole, with
# the cases it names and their failures) and at its output (gtest's
# failure lines and its closing lines), which still reaches ctest whole.
get_filename_component(carpeta "${PROGRAMA}" DIRECTORY)
foreach(suite IN LISTS suites)
  string(REGEX MATCH "^(.*)=([0-9]+)$" _ "${suite}")
  set(nombre "${CMAKE_MATCH_1}")
  set(casos "${CMAKE_MATCH_2}")
  add_test("${nombre}" sh "${aqui}/ejecuta_suite.sh" "${PROGRAMA}" "--gtest_filter=${nombre}.*")
  math(EXPR tiempo "${TIEMPO_CASO} * ${casos}")
  # The largest suites first, so that none is left to run alone at the end.
  set_tests_properties("${nombre}" PROPERTIES WORKING_DIRECTORY "${carpeta}"
                       ENVIRONMENT "${ENTORNO};SETARA_CODIGO_SALTADO=${codigo_saltado}"
                       TIMEOUT ${tiempo} COST ${casos} SKIP_RETURN_CODE ${codigo_saltado})
endforeach()
