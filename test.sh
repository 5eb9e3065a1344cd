#!/bin/sh
# Installs what is missing, builds once with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (the program, the tests and the fuzz targets from
# one compile of each source; the Debian package's Release build and the
# browser page, where Emscripten is installed, are made by the same build),
# and runs every test: each fuzz target on its committed corpus and a fixed
# number of inputs from a fixed seed. Open-ended fuzzing (label fuzz_open) is
# left out:
#   ctest --test-dir build-test -L fuzz_open
# In CI (CI=true) a test that ctest reports as skipped fails the run unless
# it gave a reason CI accepts (tests/support/check_ci_skips.sh).
set -e
cd "$(dirname "$0")"
tools/install-deps test
# A compiler cache, where there is one, makes a rebuild after a pull cheap.
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
# libFuzzer comes with clang: the whole test build is a clang one. A
# build-test configured with another compiler (a GCC developer build) is
# configured afresh, as CMake cannot change a tree's compiler.
compiler=$(command -v clang++-14 || command -v clang++)
if [ -f build-test/CMakeCache.txt ] &&
  ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$compiler" build-test/CMakeCache.txt; then
  echo "build-test was configured with another compiler: configuring it afresh with $compiler"
  rm -rf build-test/CMakeCache.txt build-test/CMakeFiles
fi
# shellcheck disable=SC2086
cmake -S . -B build-test -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_SANITIZE=ON -DQUORVANE_FUZZ=ON -DQUORVANE_PACKAGE_IN_BUILD=ON $launcher >/dev/null
cmake --build build-test -j2
cd build-test
if [ "${CI:-}" = true ]; then
  status=0
  ctest --output-on-failure -j2 --timeout 600 -LE fuzz_open -O Testing/ctest-output.log || status=$?
  sh ../tests/support/check_ci_skips.sh . Testing/ctest-output.log || status=1
  exit $status
fi
ctest --output-on-failure -j2 --timeout 600 -LE fuzz_open
