#!/bin/bash
# The browser build end to end: takes quorvane.html as the build made it
# (PAGE_DIR), or builds it (web/build.sh, nothing is compiled again when its
# inputs are unchanged), installs the pinned
# puppeteer-core from the lock file, and runs browser_test.cjs in Debian's
# headless Chromium against the native headless runner.
# Usage: browser_test.sh QUORVANE_BINARY SOURCE_DIR WORK_DIR [sanitized [PAGE_DIR]]
# Exit 77 (skipped) where Emscripten, Chromium or Node.js is missing (in CI,
# where CI=true, that fails instead: tests/support/test_env.sh).
set -e -o pipefail
quorvane=$1 src=$2 work=$3 sanitized=${4:-0} page_dir=${5:-}
# use_scratch_home, skip_test
test_support="$src/tests/support"
. "$test_support/test_env.sh"
chromium=$(command -v chromium || command -v chromium-browser || true)
for tool in emcc node npm; do
  command -v "$tool" >/dev/null || skip_test "$tool not installed (tools/install-deps test)"
done
[ -n "$chromium" ] || skip_test "chromium not installed (tools/install-deps test)"
mkdir -p "$work"
work=$(cd "$work" && pwd)
# HOME and the XDG folders of the test's own (Chromium's, Node's and
# Emscripten's settings and caches among them): nothing of the user's.
use_scratch_home "$work/scratch"

SECONDS=0
if [ -n "$page_dir" ]; then
  # Made by the build (tests/web_browser.cmake).
  web_build=$page_dir
  [ -f "$web_build/quorvane.html" ] || { echo "FAIL: no $web_build/quorvane.html: build the tree first (cmake --build)"; exit 1; }
else
  # The page is built in the build tree, never in the source tree; set
  # QUORVANE_WEB_BUILD_DIR to share a developer's browser build folder instead
  # (Emscripten hands the compiler paths relative to the build folder, so a
  # second tree compiles everything once).
  web_build=${QUORVANE_WEB_BUILD_DIR:-$work/build-web}
  "$src/web/build.sh" "$web_build" | tail -n 1
  echo "browser build: ${SECONDS} s"
fi
# The page carries the program, the maps, the dip table and the world atlas in one file.
page_bytes=$(stat -c %s "$web_build/quorvane.html")
if [ "$page_bytes" -ge 4000000 ]; then echo "FAIL: quorvane.html is $page_bytes bytes (goal under 4 MB)"; exit 1; fi
echo "ok: quorvane.html is $page_bytes bytes (goal under 4 MB)"

# puppeteer-core as the lock file pins it; installed again only when the lock changes.
npm_dir="$work/npm"
if ! cmp -s "$src/tests/web/package-lock.json" "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
  rm -rf "$npm_dir"
  mkdir -p "$npm_dir"
  cp "$src/tests/web/package.json" "$src/tests/web/package-lock.json" "$npm_dir/"
  # npm's cache beside it: a CI run may have no home folder.
  (cd "$npm_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm_config_cache="$work/npm-cache" \
     npm ci --no-audit --no-fund --loglevel=error)
fi

cat >"$work/config.json" <<JSON
{ "html": "$web_build/quorvane.html", "quorvane": "$quorvane", "data": "$src/data",
  "work": "$work/run", "golden": "$src/tests/golden", "chromium": "$chromium",
  "nativeSanitized": $([ "$sanitized" = 1 ] && echo true || echo false) }
JSON
mkdir -p "$work/run"
# The browser's profile and its other temporary files go to a folder of the
# test's own, removed afterwards.
rm -rf "$work/tmp"
mkdir -p "$work/tmp"
trap 'rm -rf "$work/tmp"' EXIT
TMPDIR="$work/tmp" NODE_PATH="$npm_dir/node_modules" node "$src/tests/web/browser_test.cjs" "$work/config.json"
