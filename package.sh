#!/bin/sh
# Builds the Debian package quorvane_<version>_<arch>.deb in BUILD_DIR
# (default build-deb), installing what is missing first, and names it.
#   ./package.sh [BUILD_DIR]
set -e
cd "$(dirname "$0")"
build=${1:-build-deb}
tools/install-deps package
launcher=""
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086  # the launcher options are two words on purpose
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF -DQUORVANE_TOOLS=OFF $launcher >/dev/null
cmake --build "$build" -j2
rm -f "$build"/quorvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/quorvane_*.deb
