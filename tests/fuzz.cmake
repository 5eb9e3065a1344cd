# The libFuzzer targets (tests/fuzz): built by clang in build dir "fuzz" as a
# part of the main build, then each run briefly by the tests on its seed
# corpus plus fresh inputs. On by default when clang is found; the test
# command turns it on for certain (-DQUORVANE_FUZZ=ON).
find_program(QUORVANE_FUZZ_CLANG NAMES clang++-14 clang++)
set(_fuzz_default OFF)
if(QUORVANE_FUZZ_CLANG)
  set(_fuzz_default ON)
endif()
option(QUORVANE_FUZZ "Build the libFuzzer targets with clang and run each briefly" ${_fuzz_default})
set(QUORVANE_FUZZ_SECONDS 5 CACHE STRING "How long each fuzz target runs in the tests")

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
    add_test(NAME fuzz_${_short}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run-fuzzer.sh ${_fuzz_binary_dir}/${_name}
              ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${_short} ${_fuzz_binary_dir}/work/${_short} ${QUORVANE_FUZZ_SECONDS})
    set_tests_properties(fuzz_${_short} PROPERTIES TIMEOUT 300)
  endforeach()
endif()
