# The libFuzzer targets (tests/fuzz/targets), targets of this build when
# QUORVANE_FUZZ is on (cmake/Fuzz.cmake): each linked with -fsanitize=fuzzer
# against the layers the tests use, into build dir "fuzz". The tests
# fuzz_NAME (label fuzz_seeded) replay the committed corpus and the large
# inputs of tests/fuzz/make-large-inputs.py, then a fixed number of inputs
# from a fixed seed: two runs make the same inputs. The
# tests fuzz_open_NAME (label fuzz_open, left out by ./test.sh) fuzz for
# QUORVANE_FUZZ_SECONDS on fresh inputs:
#   ctest --test-dir build-test -L fuzz_open
set(QUORVANE_FUZZ_RUNS 4000 CACHE STRING "How many fresh inputs a fuzz test makes (from a fixed seed) when its target has no number of its own")
# Each target's number of fresh inputs: about 5 s of fuzzing on a busy 2-core
# machine, so the test command takes no longer. QUORVANE_FUZZ_RUNS_NAME on
# the cmake line overrides one.
set(_fuzz_runs_dip_table 2500)
set(_fuzz_runs_format 6000)
set(_fuzz_runs_grid_square 20000)
set(_fuzz_runs_map_file 550)
set(_fuzz_runs_pcx 1000)
set(_fuzz_runs_script 220)
set(_fuzz_runs_spots 800)
# Each input a connection to the target's own rotctld.
set(_fuzz_runs_rotator_replies 300)
set(QUORVANE_FUZZ_SEED 20261213 CACHE STRING "The seed of the fuzz tests' inputs")
set(QUORVANE_FUZZ_SECONDS 60 CACHE STRING "How long each open-ended fuzz test (label fuzz_open) runs")

if(QUORVANE_FUZZ)
  set(_fuzz_binary_dir ${CMAKE_BINARY_DIR}/fuzz)
  file(GLOB _fuzz_targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/targets/fuzz_*.cpp)
  foreach(_source ${_fuzz_targets})
    get_filename_component(_name ${_source} NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" _short ${_name})
    add_executable(${_name} ${_source})
    target_link_libraries(${_name} PRIVATE quorvane_core)
    # libFuzzer wants the sanitizers' runtime linked in (the rest of the
    # build links it as a shared library: CMakeLists.txt); the last of the
    # two flags wins.
    target_link_options(${_name} PRIVATE -fsanitize=fuzzer -static-libsan)
    target_compile_definitions(${_name} PRIVATE QUORVANE_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
    set_target_properties(${_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${_fuzz_binary_dir})
    set(_runs ${QUORVANE_FUZZ_RUNS})
    if(DEFINED QUORVANE_FUZZ_RUNS_${_short})
      set(_runs ${QUORVANE_FUZZ_RUNS_${_short}})
    elseif(DEFINED _fuzz_runs_${_short})
      set(_runs ${_fuzz_runs_${_short}})
    endif()
    add_test(NAME fuzz_${_short}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run-fuzzer.sh $<TARGET_FILE:${_name}>
              ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${_short} ${_fuzz_binary_dir}/work/${_short}
              runs ${_runs} ${QUORVANE_FUZZ_SEED})
    set_tests_properties(fuzz_${_short} PROPERTIES TIMEOUT 300 LABELS fuzz_seeded)
    add_test(NAME fuzz_open_${_short}
      COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run-fuzzer.sh $<TARGET_FILE:${_name}>
              ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${_short} ${_fuzz_binary_dir}/work-open/${_short}
              seconds ${QUORVANE_FUZZ_SECONDS})
    math(EXPR _open_timeout "${QUORVANE_FUZZ_SECONDS} + 300")
    set_tests_properties(fuzz_open_${_short} PROPERTIES TIMEOUT ${_open_timeout} LABELS fuzz_open)
  endforeach()
endif()
