# The libFuzzer targets (tests/fuzz): built by clang in build dir "fuzz" as a
# part of the main build. The tests fuzz_NAME (label fuzz_seeded) replay the
# committed corpus, then a fixed number of inputs from a fixed seed: two runs
# make the same inputs. The tests fuzz_open_NAME (label fuzz_open, left out
# by ./test.sh) fuzz for QUORVANE_FUZZ_SECONDS on fresh inputs:
#   ctest --test-dir build-test -L fuzz_open
# On by default when clang is found; the test command turns it on for
# certain (-DQUORVANE_FUZZ=ON).
find_program(QUORVANE_FUZZ_CLANG NAMES clang++-14 clang++)
set(_fuzz_default OFF)
if(QUORVANE_FUZZ_CLANG)
  set(_fuzz_default ON)
endif()
option(QUORVANE_FUZZ "Build the libFuzzer targets with clang and run each briefly" ${_fuzz_default})
set(QUORVANE_FUZZ_RUNS 4000 CACHE STRING "How many fresh inputs a fuzz test makes (from a fixed seed) when its target has no number of its own")
# Each target's number of fresh inputs: about 5 s of fuzzing on a busy 2-core
# machine (the open-ended run each test made before), so the test command
# takes no longer. QUORVANE_FUZZ_RUNS_NAME on the cmake line overrides one.
set(_fuzz_runs_dip_table 2500)
set(_fuzz_runs_format 6000)
set(_fuzz_runs_grid_square 20000)
set(_fuzz_runs_map_file 550)
set(_fuzz_runs_pcx 1000)
set(_fuzz_runs_script 220)
set(QUORVANE_FUZZ_SEED 20261213 CACHE STRING "The seed of the fuzz tests' inputs")
set(QUORVANE_FUZZ_SECONDS 60 CACHE STRING "How long each open-ended fuzz test (label fuzz_open) runs")

if(QUORVANE_FUZZ)
  if(NOT QUORVANE_FUZZ_CLANG)
    message(FATAL_ERROR "QUORVANE_FUZZ needs clang++ (tools/install-deps test installs it)")
  endif()
  include(ExternalProject)
  set(_fuzz_binary_dir ${CMAKE_BINARY_DIR}/fuzz)
  set(_fuzz_launcher "")
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(_fuzz_launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()
  string(REPLACE ";" "|" _fuzz_sources "${CORE_SOURCES}")
  ExternalProject_Add(fuzz_targets
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/fuzz
    BINARY_DIR ${_fuzz_binary_dir}
    LIST_SEPARATOR |
    CMAKE_ARGS
      -DCMAKE_CXX_COMPILER=${QUORVANE_FUZZ_CLANG}
      -DCMAKE_BUILD_TYPE=RelWithDebInfo
      ${_fuzz_launcher}
      -DQUORVANE_ROOT=${CMAKE_SOURCE_DIR}
      -DQUORVANE_CORE_SOURCES=${_fuzz_sources}
      -DQUORVANE_FONT_SOURCE=${CMAKE_BINARY_DIR}/generated/FontGlyphs.cpp
      -DQUORVANE_DATA_DIR=${CMAKE_SOURCE_DIR}/data
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    DEPENDS quorvane_app quorvane_headless)

  file(GLOB _fuzz_targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/targets/fuzz_*.cpp)
  foreach(_source ${_fuzz_targets})
    get_filename_component(_name ${_source} NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" _short ${_name})
    set(_runs ${QUORVANE_FUZZ_RUNS})
    if(DEFINED QUORVANE_FUZZ_RUNS_${_short})
      set(_runs ${QUORVANE_FUZZ_RUNS_${_short}})
    elseif(DEFINED _fuzz_runs_${_short})
      set(_runs ${_fuzz_runs_${_short}})
    endif()
    add_test(NAME fuzz_${_short}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run-fuzzer.sh ${_fuzz_binary_dir}/${_name}
              ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${_short} ${_fuzz_binary_dir}/work/${_short}
              runs ${_runs} ${QUORVANE_FUZZ_SEED})
    set_tests_properties(fuzz_${_short} PROPERTIES TIMEOUT 300 LABELS fuzz_seeded)
    add_test(NAME fuzz_open_${_short}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run-fuzzer.sh ${_fuzz_binary_dir}/${_name}
              ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${_short} ${_fuzz_binary_dir}/work-open/${_short}
              seconds ${QUORVANE_FUZZ_SECONDS})
    math(EXPR _open_timeout "${QUORVANE_FUZZ_SECONDS} + 300")
    set_tests_properties(fuzz_open_${_short} PROPERTIES TIMEOUT ${_open_timeout} LABELS fuzz_open)
  endforeach()
endif()
