#!/bin/sh
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer (and the fuzz targets with clang), and runs
# every test: each fuzz target on its committed corpus and a fixed number of
# inputs from a fixed seed. Open-ended fuzzing (label fuzz_open) is left out:
#   ctest --test-dir build-test -L fuzz_open
# In CI (CI=true) a test that ctest reports as skipped fails the run unless
# it gave a reason CI accepts (tests/support/check_ci_skips.sh).
set -e
cd "$(dirname "$0")"
tools/install-deps test
# A compiler cache, where there is one, makes a second build of the same
# sources (the fuzz targets' core, a rebuild after a pull) cheap.
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
# shellcheck disable=SC2086
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZE=ON -DQUORVANE_FUZZ=ON $launcher >/dev/null
cmake --build build-test -j2
cd build-test
if [ "${CI:-}" = true ]; then
  status=0
  ctest --output-on-failure -j2 --timeout 600 -LE fuzz_open -O Testing/ctest-output.log || status=$?
  sh ../tests/support/check_ci_skips.sh . Testing/ctest-output.log || status=1
  exit $status
fi
ctest --output-on-failure -j2 --timeout 600 -LE fuzz_open
