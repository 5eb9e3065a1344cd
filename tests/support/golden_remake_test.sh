#!/bin/sh
# README's command for re-making the golden pictures, run as written there
# (its ctest -R pattern) in update mode on a folder of junk goldens
# (QUORVANE_GOLDEN_DIR), never on tests/golden itself. Checked:
#   - the run fails: update mode never passes;
#   - every file of tests/golden/ was re-made, each by a test that failed
#     saying so ("re-made"), and equals the committed file (the goldens are
#     what the program draws today).
#   golden_remake_test.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -u
src=${1:?usage: golden_remake_test.sh SOURCE_DIR BUILD_DIR WORK_DIR}
build=${2:?usage}
work=${3:?usage}
fail() { echo "FAILED: $*"; [ -f "$work/ctest.log" ] && echo "(the run's output: $work/ctest.log)"; exit 1; }

mkdir -p "$work"
work=$(cd "$work" && pwd)
test_support="$src/tests/support"
. "$test_support/test_env.sh"
use_scratch_home "$work/scratch" || fail "no scratch home could be made in $work/scratch"

line=$(grep -F 'QUORVANE_UPDATE_GOLDEN=1 ctest --test-dir build-test -R ' "$src/README.md" | head -n 1)
pattern=$(printf '%s\n' "$line" | sed -n "s/.*QUORVANE_UPDATE_GOLDEN=1 ctest --test-dir build-test -R '\([^']*\)'.*/\1/p")
[ -n "$pattern" ] ||
    fail "README.md holds no re-make command of the form: QUORVANE_UPDATE_GOLDEN=1 ctest --test-dir build-test -R '...'"
echo "README's pattern: $pattern"

goldens="$work/goldens"
rm -rf "$goldens"
mkdir -p "$goldens"
count=0
for golden in "$src"/tests/golden/*; do
    printf 'junk, never a picture\n' >"$goldens/$(basename "$golden")"
    count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no golden files in $src/tests/golden"

# This test itself is left out by name; its pattern must not take it in.
QUORVANE_UPDATE_GOLDEN=1 QUORVANE_GOLDEN_DIR="$goldens" \
    ctest --test-dir "$build" -R "$pattern" -E '^golden_remake$' --output-on-failure --timeout 600 \
    >"$work/ctest.log" 2>&1
status=$?
grep -q 'No tests were found' "$work/ctest.log" && fail "README's pattern '$pattern' names no test"
[ "$status" -ne 0 ] || fail "update mode passed: a run with QUORVANE_UPDATE_GOLDEN=1 must fail after writing"

missing=
for golden in "$src"/tests/golden/*; do
    name=$(basename "$golden")
    if cmp -s "$goldens/$name" "$golden"; then
        grep -qF "$goldens/$name re-made" "$work/ctest.log" ||
            missing="$missing $name (written, but no test failed saying so)"
    elif grep -q '^junk, never a picture$' "$goldens/$name" 2>/dev/null; then
        missing="$missing $name (not re-made by README's command)"
    else
        missing="$missing $name (re-made, but differs from the committed file)"
    fi
done
[ -z "$missing" ] || fail "golden files:$missing"
echo "ok: README's command re-makes all $count golden files, each test failing with 're-made'"
echo "PASSED"
