#!/bin/sh
# Builds Quorvane for the browser: one self-contained page, quorvane.html,
# with the program (WebAssembly), its page and every bundled data file inside.
# Open it from disk; no server is needed.
#
# Usage: web/build.sh [OUTPUT_DIR]     (default build-web; the page is OUTPUT_DIR/quorvane.html)
# Needs Debian's emscripten package (tools/install-deps web installs it).
# Unchanged inputs are not compiled again; ccache is used when installed.
set -e
src=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$src/build-web}
mkdir -p "$out"
out=$(cd "$out" && pwd)

if ! command -v emcc >/dev/null 2>&1; then
  echo "web/build.sh: emcc not found (Debian: apt-get install emscripten, or tools/install-deps web)" >&2
  exit 1
fi
# Debian's emscripten finds its JavaScript packages there, with no network.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# Emscripten locks and fills its cache of system libraries; where the user
# cannot write Debian's (prebuilt) one, a copy in the output folder is used.
if [ -z "$EM_CACHE" ]; then
  system_cache=$(em-config CACHE 2>/dev/null || true)
  if [ -n "$system_cache" ] && [ ! -w "$system_cache" ]; then
    if [ ! -d "$out/emcache" ]; then
      cp -R "$system_cache" "$out/emcache.part"
      mv "$out/emcache.part" "$out/emcache"
    fi
    export EM_CACHE="$out/emcache"
  fi
fi

# The console font, converted by the native converter (made once).
font=${QUORVANE_FONT_FILE:-/usr/share/consolefonts/Uni2-VGA14.psf.gz}
mkdir -p "$out/generated"
if [ ! -x "$out/psf2font" ] || [ "$src/tools/psf2font.cpp" -nt "$out/psf2font" ]; then
  c++ -std=c++20 -O1 -o "$out/psf2font" "$src/tools/psf2font.cpp" -lz
fi
"$out/psf2font" "$font" "$out/generated/FontGlyphs.cpp.new"
if cmp -s "$out/generated/FontGlyphs.cpp.new" "$out/generated/FontGlyphs.cpp"; then
  rm "$out/generated/FontGlyphs.cpp.new"
else
  mv "$out/generated/FontGlyphs.cpp.new" "$out/generated/FontGlyphs.cpp"
fi

launcher=""
if command -v ccache >/dev/null 2>&1; then launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
if [ ! -f "$out/em/CMakeCache.txt" ]; then
  emcmake cmake -S "$src/web" -B "$out/em" -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANE_FONT_GLYPHS="$out/generated/FontGlyphs.cpp" $launcher >/dev/null
fi
cmake --build "$out/em" -j2
cp "$out/em/quorvane.html" "$out/quorvane.html.new"
mv "$out/quorvane.html.new" "$out/quorvane.html"

# A budget, not a limit of any browser: the program, its page and every
# bundled map and atlas in one file (3.18 MB with the spot readers and the
# azimuthal view); a jump past it means something large came in unseen.
size=$(wc -c <"$out/quorvane.html")
echo "web/build.sh: $out/quorvane.html ($size bytes)"
if [ "$size" -ge 4194304 ]; then
  echo "web/build.sh: the page has grown past 4 MB" >&2
  exit 1
fi
