# Compiler settings shared by every target of the suite.

# Precompiled headers: the standard library, GoogleTest and Qt's widgets are
# parsed once per target instead of once per file (most of a window or test
# file's compile time goes to them).
option(SETARA_PCH "Precompile the common headers of the window layer and the tests" ON)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # ccache takes a precompiled header, and the files compiled with it, only
  # with these settings.
  set(SETARA_CCACHE ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${SETARA_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${SETARA_CCACHE})
endif()

# Unity builds: each target's sources are compiled in batches, one compiler
# run per batch, so the headers, the inline code and the templates that the
# files of a batch share are parsed and emitted once. A source that cannot
# share a batch with others (file-local names or macros that another file of
# its target also defines) is listed with SKIP_UNITY_BUILD_INCLUSION beside
# its target.
option(SETARA_UNITY "Compile each target's sources in batches (unity build)" ON)
if(SETARA_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

option(SETARA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# Fuzz targets need clang's libFuzzer; every library is then built with
# coverage for it (scripts/fuzz.sh).
option(SETARA_FUZZ "Build the fuzz targets (clang only)" OFF)

add_compile_options(-Wall -Wextra)

# lld links the suite's large sanitizer executables in a fraction of the
# time and memory GNU ld takes; without it GNU ld links as before.
find_program(SETARA_LLD ld.lld)
if(SETARA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# __FILE__ names a source relative to the tree ("core/avisos.cpp"), so that
# assertion texts never show the build machine's folders. ccache with a base
# folder hands the compiler a path relative to the build folder instead of
# the absolute one, hence the second map.
add_compile_options("-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")
file(RELATIVE_PATH SETARA_FUENTES_DESDE_BUILD "${PROJECT_BINARY_DIR}" "${PROJECT_SOURCE_DIR}")
string(REGEX REPLACE "/$" "" SETARA_FUENTES_DESDE_BUILD "${SETARA_FUENTES_DESDE_BUILD}")
if(SETARA_FUENTES_DESDE_BUILD)
  add_compile_options("-fmacro-prefix-map=${SETARA_FUENTES_DESDE_BUILD}/=")
endif()
if(SETARA_FUZZ)
  add_compile_definitions(SETARA_FUZZ_BUILD)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(SETARA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# One static library per subsystem folder, made of every .cpp of the folder.
function(setara_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# The headers a target precompiles: the standard library's most used, plus
# GoogleTest (GTEST) and Qt's widgets (QT) for targets that use them.
set(SETARA_PCH_ESTANDAR <algorithm> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <functional> <map>
    <memory> <set> <string> <string_view> <unordered_map> <utility> <vector>)
set(SETARA_PCH_QT <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGridLayout> <QHBoxLayout> <QHeaderView>
    <QLabel> <QLineEdit> <QListWidget> <QMouseEvent> <QPainter> <QPushButton> <QString> <QTreeWidget>
    <QVBoxLayout> <QWidget>)
function(setara_pch target)
  cmake_parse_arguments(ARG "GTEST;QT" "" "" ${ARGN})
  if(NOT SETARA_PCH)
    return()
  endif()
  set(cabeceras ${SETARA_PCH_ESTANDAR})
  if(ARG_GTEST)
    list(APPEND cabeceras <gtest/gtest.h>)
  endif()
  if(ARG_QT)
    list(APPEND cabeceras ${SETARA_PCH_QT})
  endif()
  target_precompile_headers(${target} PRIVATE ${cabeceras})
endfunction()
