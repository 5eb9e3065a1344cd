#!/bin/sh
# Installs what is missing, builds, and starts Quorvane on its bundled map.
set -e
cd "$(dirname "$0")"
tools/install-deps run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF -DQUORVANE_TOOLS=OFF >/dev/null
cmake --build build -j2 --target quorvane
cd data
exec ../build/quorvane "$@"
