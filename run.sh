#!/bin/sh
# Installs what is missing, builds, and starts Quorvane on its bundled map,
# the way the desktop menu entry starts it: in your Pictures folder, where
# pictures, exports and saved maps land (tools/start-built). Nothing is
# written into the source tree.
set -e
cd "$(dirname "$0")"
tools/install-deps run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVANE_TESTS=OFF -DQUORVANE_TOOLS=OFF >/dev/null
cmake --build build -j2 --target quorvane
exec tools/start-built build "$@"
