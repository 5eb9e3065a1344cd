# The libFuzzer targets (tests/fuzz.cmake) are ordinary targets of this
# build: in a clang build with the sanitizers every layer is compiled with
# libFuzzer's coverage (-fsanitize=fuzzer-no-link), so that the tests, the
# program and the fuzz targets share one compile of each source and each
# target is linked with -fsanitize=fuzzer. The test command builds so
# (./test.sh: clang++-14, -DQUORVANE_SANITIZE=ON); a GCC build has no fuzz
# targets (QUORVANE_FUZZ=OFF, the default there).
set(_fuzz_default OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND QUORVANE_SANITIZE)
  set(_fuzz_default ON)
endif()
option(QUORVANE_FUZZ "Build the libFuzzer targets (a clang build with QUORVANE_SANITIZE) and run each briefly in the tests" ${_fuzz_default})
if(QUORVANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUORVANE_FUZZ needs a clang build (libFuzzer comes with clang): configure with "
                        "-DCMAKE_CXX_COMPILER=clang++-14 as ./test.sh does, or with -DQUORVANE_FUZZ=OFF")
  endif()
  if(NOT QUORVANE_SANITIZE)
    message(FATAL_ERROR "QUORVANE_FUZZ needs -DQUORVANE_SANITIZE=ON: a fuzz target without the sanitizers misses most faults")
  endif()
  # Coverage counters and comparison hooks only; the fuzzer's own main is
  # linked into the fuzz targets alone (the sanitizers' runtime answers the
  # hooks in every other program).
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
