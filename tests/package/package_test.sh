#!/bin/sh
# The Debian package end to end: a Release build makes it with CPack, its
# contents are checked against the list below, lintian finds no error, the
# desktop entry validates, the manual page renders without a warning, and the
# unpacked program, started from an empty folder with an empty home, finds
# its data beside itself and draws the F2 picture exactly as the program of
# the source tree does (and as the golden picture shows); apt can install it
# (simulated; in CI installed, run and purged for real).
#
#   package_test.sh SOURCE_DIR WORK_DIR SOURCE_BINARY [INSTALLED_TESTS [PACKAGE_BUILD_DIR]]
# INSTALLED_TESTS: the test program of tests/installed, run on the unpacked tree.
# PACKAGE_BUILD_DIR: where the build made the package with ./package.sh
# (tests/package.cmake); without it the test makes it in WORK_DIR/build.
set -eu
src=${1:?usage: package_test.sh SOURCE_DIR WORK_DIR SOURCE_BINARY}
work=${2:?usage: package_test.sh SOURCE_DIR WORK_DIR SOURCE_BINARY}
source_binary=${3:?usage: package_test.sh SOURCE_DIR WORK_DIR SOURCE_BINARY}
installed_tests=${4:-}
package_build=${5:-}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$work"
work=$(cd "$work" && pwd)
# HOME and the XDG folders of the test's own (lintian's, man's and the
# program's settings and caches among them): nothing of the user's.
test_support="$src/tests/support"
. "$test_support/test_env.sh"
use_scratch_home "$work/scratch" || fail "no scratch home could be made in $work/scratch"
# Temporary files of the tools (lintian's among them) in a folder of the
# test's own, removed afterwards.
rm -rf "$work/tmp"
mkdir -p "$work/tmp"
TMPDIR="$work/tmp"
export TMPDIR
trap 'rm -rf "$work/tmp"' EXIT

# The package as ./package.sh makes it: made by the build, or else here in a
# build folder of the test's own (a Release build of the program alone;
# ccache keeps repeated runs quick).
if [ -n "$package_build" ]; then
  build=$package_build
  [ -f "$build/CMakeCache.txt" ] || fail "no package build in $build: build the tree first (cmake --build)"
else
  build="$work/build"
  "$src/package.sh" "$build" >"$work/package.log" 2>&1 || { cat "$work/package.log"; fail "package.sh"; }
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/quorvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no package named $(basename "$deb"); made: $(ls "$build"/*.deb 2>/dev/null)"

# --- Contents and control fields ---------------------------------------------
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' | grep -v '/$' | sort >"$work/contents.txt"
{
  echo usr/bin/quorvane
  echo usr/libexec/quorvane-full
  echo usr/share/applications/quorvane.desktop
  echo usr/share/doc/quorvane/README.md
  echo usr/share/doc/quorvane/changelog.gz
  echo usr/share/doc/quorvane/copyright
  for size in 16 22 24 32 48 64 128 256; do
    echo "usr/share/icons/hicolor/${size}x${size}/apps/quorvane.png"
  done
  echo usr/share/man/man1/quorvane.1.gz
  for f in australia.esp demo.qvs east.esp europe.esp magdipv2.dat map.esp west.esp world.atlas; do
    echo "usr/share/quorvane/$f"
  done
} | sort >"$work/expected-contents.txt"
diff -u "$work/expected-contents.txt" "$work/contents.txt" || fail "package contents differ (- expected, + packaged)"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libsdl2 libpng libc6 libstdc++; do
  case "$depends" in *"$library"*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no description"

# --- lintian: errors fail, warnings are shown -------------------------------
lintian_status=0
lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || lintian_status=$?
cat "$work/lintian.txt"
if grep -q '^E:' "$work/lintian.txt" || [ "$lintian_status" -ne 0 ]; then
  fail "lintian reports errors (status $lintian_status)"
fi

# --- Unpacked: desktop entry, manual page, icon -----------------------------
root="$work/root"
rm -rf "$root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/quorvane.desktop" || fail "desktop entry"
MANROFFSEQ='' MANWIDTH=80 man --warnings -l -E UTF-8 "$root/usr/share/man/man1/quorvane.1.gz" \
  >"$work/man.txt" 2>"$work/man-warnings.txt" || fail "man cannot render the page"
[ ! -s "$work/man-warnings.txt" ] || { cat "$work/man-warnings.txt"; fail "the manual page renders with warnings"; }
grep -q 'EXIT STATUS' "$work/man.txt" || fail "the manual page lacks its exit statuses"

# --- The unpacked program finds its data and draws what the source tree draws
empty="$work/empty"
home="$work/home"
rm -rf "$empty" "$home"
mkdir -p "$empty" "$home"
picture() {
  cat <<SCRIPT
key F2
type FN31PR
enter
type EM79UT
enter
screenshot $1
SCRIPT
}
picture "$work/package.png" >"$work/package.qvs"
picture "$work/source.png" >"$work/source.qvs"
rm -f "$work/package.png" "$work/source.png"

(cd "$empty" && env -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" \
  timeout -s KILL 120 "$root/usr/bin/quorvane" --no-mouse --script "$work/package.qvs") ||
  fail "the unpacked program ended with $?"
[ -z "$(ls -A "$empty")" ] || fail "the run left files in the empty folder: $(ls -A "$empty")"
# The program of the build tree, in a folder of links to the bundled data (never in the source tree).
linked="$work/source-run"
rm -rf "$linked"
mkdir -p "$linked"
for f in "$src"/data/*; do ln -s "$f" "$linked/"; done
(cd "$linked" && env -u DISPLAY -u WAYLAND_DISPLAY ASAN_OPTIONS=detect_leaks=0 \
  timeout -s KILL 120 "$source_binary" --no-mouse --script "$work/source.qvs") ||
  fail "the program of the source tree ended with $?"
rm -rf "$linked"
cmp "$work/package.png" "$work/source.png" || fail "the pictures of the package and the source tree differ"
differing=$(compare -metric AE "$work/package.png" "$src/tests/golden/f2_fn31pr_em79ut.png" null: 2>&1) || true
[ "$differing" = 0 ] || fail "the picture differs from the golden one in $differing pixels"

version_line=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 60 "$root/usr/bin/quorvane" --version)
[ "$version_line" = "quorvane $version" ] || fail "--version says: $version_line"

# The installed-tree cases of the tests (start, help page, not-found screen,
# demo) on the unpacked package.
if [ -n "$installed_tests" ]; then
  QUORVANE_INSTALLED_PREFIX="$root/usr" ASAN_OPTIONS=detect_leaks=0 "$installed_tests" --gtest_brief=1 ||
    fail "the installed-tree cases on the unpacked package"
fi
# --- Installed through apt ---------------------------------------------------
# apt resolves the package's Depends against this system's packages (a
# simulation: nothing is installed).
apt-get install --simulate "$deb" >"$work/apt-simulate.txt" 2>&1 ||
  { cat "$work/apt-simulate.txt"; fail "apt cannot install the package here (simulated)"; }
grep -q '^Inst quorvane ' "$work/apt-simulate.txt" ||
  { cat "$work/apt-simulate.txt"; fail "apt's simulation does not install quorvane"; }
# For real where the machine is the test's own: in CI (CI=true) as root, or
# when QUORVANE_TEST_APT_INSTALL=1 asks for it. The package is installed with
# apt (its Depends from what is there, nothing downloaded), the installed
# program draws the same picture from an empty folder, and apt removes it
# again without a trace in /usr. A quorvane installed before is left alone.
if { [ "${CI:-}" = true ] || [ "${QUORVANE_TEST_APT_INSTALL:-}" = 1 ]; } && [ "$(id -u)" -eq 0 ] &&
  ! dpkg-query -W -f '${Status}' quorvane 2>/dev/null | grep -q 'install ok installed'; then
  trap 'apt-get purge -y quorvane >/dev/null 2>&1; rm -rf "$work/tmp"' EXIT
  # Its Depends are met by what is installed: apt would install quorvane alone.
  others=$(grep '^Inst ' "$work/apt-simulate.txt" | grep -v '^Inst quorvane ' || true)
  [ -z "$others" ] || fail "apt would download more packages to install quorvane: $others"
  DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/apt-install.txt" 2>&1 ||
    { cat "$work/apt-install.txt"; fail "apt install of the package"; }
  dpkg-query -W -f '${Status}' quorvane | grep -q 'install ok installed' || fail "dpkg does not list quorvane as installed"
  picture "$work/apt.png" >"$work/apt.qvs"
  rm -f "$work/apt.png"
  (cd "$empty" && env -u XDG_DATA_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" \
    timeout -s KILL 120 /usr/bin/quorvane --no-mouse --script "$work/apt.qvs") ||
    fail "the program installed by apt ended with $?"
  cmp "$work/apt.png" "$work/source.png" || fail "the program installed by apt draws another picture"
  [ "$(env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 60 /usr/bin/quorvane --version)" = "quorvane $version" ] ||
    fail "the installed program's --version"
  man -w quorvane >/dev/null 2>&1 || fail "man finds no page for the installed program"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y quorvane >"$work/apt-purge.txt" 2>&1 ||
    { cat "$work/apt-purge.txt"; fail "apt purge of the package"; }
  trap 'rm -rf "$work/tmp"' EXIT
  for gone in /usr/bin/quorvane /usr/share/quorvane /usr/share/applications/quorvane.desktop; do
    [ ! -e "$gone" ] || fail "$gone is left after apt purge"
  done
  echo "installed with apt, run and purged"
fi
echo "package $(basename "$deb") checked"
