#!/bin/sh
# ./run.sh from a source checkout writes nothing into the source tree. It
# builds, then starts the program through tools/start-built; this test runs
# that with this build as a user's first run would go: without a display
# (the bundled demo runs headless and writes its picture), then with a
# script that saves an F6 picture, an export and a map, and opens that map
# again by its name. Everything lands in the (scratch) home's Pictures
# folder, and no file of the source tree is made or changed.
# Usage: start_built_test.sh SOURCE_DIR PROGRAM_DIR WORK_DIR
set -eu
source_dir=$(cd "$1" && pwd)
program_dir=$(cd "$2" && pwd)
work=$3
test_support="$source_dir/tests/support"
. "$test_support/test_env.sh"
use_scratch_home "$work"
work=$scratch_root
pictures="$HOME/Pictures"
mkdir -p "$pictures"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# run.sh ends by starting the program through tools/start-built.
[ "$(tail -n 1 "$source_dir/run.sh")" = 'exec tools/start-built build "$@"' ] ||
    fail "run.sh does not end by starting tools/start-built"

# Every file of the source tree (but git's, the build folders and npm's
# packages) with its size and modification time.
tree_state() {
    (cd "$source_dir" &&
        find . \( -name .git -o -path './build*' -o -name node_modules -o -path "./${program_dir#"$source_dir"/}" \) -prune \
            -o -printf '%p %s %T@\n' | LC_ALL=C sort)
}
tree_state >"$work/before.txt"

# As run.sh starts it: from the source folder, here without a display.
start() {
    (cd "$source_dir" && env -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 300 tools/start-built "$program_dir" "$@")
}

start >"$work/demo.txt" 2>&1 || fail "the demo run ended with status $?: $(cat "$work/demo.txt")"
grep -q "demo picture written to $pictures/quorvane-demo.png" "$work/demo.txt" ||
    fail "the demo picture is not named in the Pictures folder: $(cat "$work/demo.txt")"
[ -f "$pictures/quorvane-demo.png" ] || fail "no demo picture in $pictures"

printf 'key k\nkey F1\ntype EN61\nenter\nkey F6\nexport loci.geojson\nsavemap mine\ntext %s\n' "$work/saved.txt" >"$work/save.qvs"
start --script "$work/save.qvs" >"$work/save.out" 2>&1 || fail "the saving run ended with status $?: $(cat "$work/save.out")"
for file in F-A.PCX loci.geojson mine.esp; do
    [ -f "$pictures/$file" ] || fail "$file is not in $pictures: $(ls "$pictures")"
done
grep -q "^Saved .*Pictures/mine.esp" "$work/saved.txt" || fail "the saved map's path is not said: $(cat "$work/saved.txt")"

# The saved map opens by its name, as the menu entry would open it.
printf 'text %s\n' "$work/opened.txt" >"$work/open.qvs"
start mine --script "$work/open.qvs" >"$work/open.out" 2>&1 || fail "mine did not open: $(cat "$work/open.out")"

tree_state >"$work/after.txt"
if ! cmp -s "$work/before.txt" "$work/after.txt"; then
    diff "$work/before.txt" "$work/after.txt" >&2 || true
    fail "the source tree changed"
fi
echo "PASS: nothing written into $source_dir; the runs' files are in $pictures"
