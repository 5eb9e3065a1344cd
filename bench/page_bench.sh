#!/bin/bash
# The browser page against the native program: F2 and F3, dip table and
# exact field, in headless Chromium and in the native headless runner on the
# same keys, in one run; prints each time and the ratio (bench/page_bench.cjs).
#
#   bench/page_bench.sh PAGE_DIR QUORVANE_BINARY DATA_DIR [RUNS]
#
# PAGE_DIR holds quorvane.html (web/build.sh PAGE_DIR, or the build's
# quorvane_page target: BUILD/web); QUORVANE_BINARY a Release build's. Needs
# Chromium, Node.js and npm: puppeteer-core is installed as
# tests/web/package-lock.json pins it, in PAGE_DIR/bench-npm, once.
set -eu
page_dir=$(readlink -f "${1:?usage: page_bench.sh PAGE_DIR QUORVANE_BINARY DATA_DIR [RUNS]}")
binary=$(readlink -f "${2:?usage: page_bench.sh PAGE_DIR QUORVANE_BINARY DATA_DIR [RUNS]}")
data_dir=$(readlink -f "${3:?usage: page_bench.sh PAGE_DIR QUORVANE_BINARY DATA_DIR [RUNS]}")
runs=${4:-5}
src=$(cd "$(dirname "$0")/.." && pwd)
chromium=$(command -v chromium || command -v chromium-browser || true)
[ -n "$chromium" ] || { echo "page_bench.sh: chromium not found" >&2; exit 1; }
[ -f "$page_dir/quorvane.html" ] || { echo "page_bench.sh: no $page_dir/quorvane.html" >&2; exit 1; }
npm_dir="$page_dir/bench-npm"
if ! cmp -s "$src/tests/web/package-lock.json" "$npm_dir/package-lock.json" || [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
  rm -rf "$npm_dir"
  mkdir -p "$npm_dir"
  cp "$src/tests/web/package.json" "$src/tests/web/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && PUPPETEER_SKIP_DOWNLOAD=1 npm_config_cache="$npm_dir/cache" npm ci --no-audit --no-fund --loglevel=error)
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-page-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cat >"$work/config.json" <<JSON
{ "html": "$page_dir/quorvane.html", "quorvane": "$binary", "data": "$data_dir", "work": "$work",
  "chromium": "$chromium", "runs": $runs }
JSON
HOME="$work" TMPDIR="$work" NODE_PATH="$npm_dir/node_modules" node "$src/bench/page_bench.cjs" "$work/config.json"
