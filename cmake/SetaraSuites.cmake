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

# The list is made again only when the program is newer than it.
if(NOT EXISTS "${LISTA}" OR "${PROGRAMA}" IS_NEWER_THAN "${LISTA}")
  execute_process(COMMAND "${PROGRAMA}" --gtest_list_tests
                  OUTPUT_VARIABLE salida ERROR_VARIABLE error RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc EQUAL 0)
    message(WARNING "${PROGRAMA} --gtest_list_tests failed (${rc}): ${error}")
    add_test("${PROGRAMA}_NOT_LISTED" "${PROGRAMA}" --gtest_list_tests)
    return()
  endif()
  # "Suite." or "Prefix/Suite." (with a "# TypeParam" note after it) starts
  # a suite; its cases follow, indented.
  string(REPLACE ";" "\\;" salida "${salida}")
  string(REPLACE "\n" ";" lineas "${salida}")
  set(suites "")
  set(actual "")
  set(casos 0)
  foreach(linea IN LISTS lineas)
    if(linea MATCHES "^([^ #][^ ]*)\\.")
      if(actual)
        list(APPEND suites "${actual}=${casos}")
      endif()
      set(actual "${CMAKE_MATCH_1}")
      set(casos 0)
    elseif(linea MATCHES "^  [^ ]")
      math(EXPR casos "${casos} + 1")
    endif()
  endforeach()
  if(actual)
    list(APPEND suites "${actual}=${casos}")
  endif()
  file(WRITE "${LISTA}" "${suites}")
endif()

file(READ "${LISTA}" suites)
get_filename_component(carpeta "${PROGRAMA}" DIRECTORY)
foreach(suite IN LISTS suites)
  string(REGEX MATCH "^(.*)=([0-9]+)$" _ "${suite}")
  set(nombre "${CMAKE_MATCH_1}")
  set(casos "${CMAKE_MATCH_2}")
  add_test("${nombre}" "${PROGRAMA}" "--gtest_filter=${nombre}.*")
  math(EXPR tiempo "${TIEMPO_CASO} * ${casos}")
  # The largest suites first, so that none is left to run alone at the end.
  set_tests_properties("${nombre}" PROPERTIES WORKING_DIRECTORY "${carpeta}" ENVIRONMENT "${ENTORNO}"
                       TIMEOUT ${tiempo} COST ${casos})
endforeach()
