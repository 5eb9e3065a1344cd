#!/bin/sh
# In CI, the last check of a ctest run: a test that ctest reports as skipped
# fails the run unless its output gives a reason CI accepts ("SKIPPED: REASON"
# with REASON a line of tests/support/ci-accepted-skips). The scripts and the
# test programs already fail such skips themselves; this catches any other
# way of skipping.
#   check_ci_skips.sh BUILD_DIR CTEST_OUTPUT
# BUILD_DIR: where ctest ran (its Testing/Temporary/LastTest.log holds every
# test's output); CTEST_OUTPUT: what ctest printed.
set -u
build=${1:?usage: check_ci_skips.sh BUILD_DIR CTEST_OUTPUT}
output=${2:?usage: check_ci_skips.sh BUILD_DIR CTEST_OUTPUT}
test_support="$(cd "$(dirname "$0")" && pwd)"
. "$test_support/test_env.sh"
log="$build/Testing/Temporary/LastTest.log"

skipped=$(sed -n 's/^[[:space:]]*[0-9][0-9]* - \(.*\) (Skipped)[[:space:]]*$/\1/p' "$output")
refused=
for name in $skipped; do
    # The test's output in the log: from its "Test: NAME" line to its end time.
    reasons=$(awk -v name="$name" '
        $0 ~ /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); inside = ($0 == name); next }
        inside && /^SKIPPED: / { sub(/^SKIPPED: /, ""); print }' "$log" 2>/dev/null)
    accepted=
    if [ -n "$reasons" ]; then
        accepted=1
        while IFS= read -r reason; do
            ci_accepts_skip "$reason" || accepted=
        done <<EOT
$reasons
EOT
    fi
    [ -n "$accepted" ] || refused="$refused $name"
done
if [ -n "$refused" ]; then
    echo "FAILED: in CI these tests were skipped without a reason CI accepts (tests/support/ci-accepted-skips):$refused"
    exit 1
fi
[ -z "$skipped" ] || echo "ok: skips accepted in CI: $skipped"
exit 0
