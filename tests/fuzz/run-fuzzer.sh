#!/bin/sh
# Runs one fuzz target: first every committed input once (the seeds and the
# regression cases of past findings) and every large input of
# make-large-inputs.py (inputs at the size limits of the target's reader, made
# in WORK/large), then fresh inputs made from the committed and the smaller
# large ones:
#   runs N      a fixed number of inputs from a fixed seed: every run makes the
#               same inputs, so a failure can be run again as it was (the
#               test command's fuzz tests)
#   seconds N   open-ended, for N seconds (the tests labelled fuzz_open)
# New inputs go to WORK (emptied first), never into the committed corpus;
# the target's temporary files go to WORK/tmp, removed afterwards.
# Usage: run-fuzzer.sh FUZZER CORPUS WORK runs|seconds N [SEED]
set -e
fuzzer=$1 corpus=$2 work=$3 mode=$4 amount=$5 seed=${6:-20261213}
case "$mode" in
  # Nothing timed may steer the inputs: no reload of the corpus folder each
  # second, no purge of the allocator each second (it moves the addresses
  # that the comparisons libFuzzer learns from hold).
  runs) limit="-runs=$amount -seed=$seed -reload=0 -purge_allocator_interval=-1" ;;
  seconds) limit="-max_total_time=$amount" ;;
  *) echo "run-fuzzer.sh: mode must be runs or seconds, not '$mode'" >&2; exit 2 ;;
esac
rm -rf "$work/corpus" "$work/tmp"
mkdir -p "$work/corpus" "$work/artifacts" "$work/tmp"
# Absolute names: a target may change its working folder.
corpus=$(cd "$corpus" && pwd) work=$(cd "$work" && pwd)
# HOME and the XDG folders of the test's own: nothing of the user's.
test_support="$(cd "$(dirname "$0")/../support" && pwd)"
. "$test_support/test_env.sh"
use_scratch_home "$work/scratch"
TMPDIR="$work/tmp"
export TMPDIR
trap 'rm -rf "$work/tmp"' EXIT
# The large inputs, named by the corpus folder's name (the target's).
large="$work/large"
rm -rf "$large"
python3 "$(dirname "$0")/make-large-inputs.py" "$(basename "$corpus")" "$large"
# Every committed and large input once, as a plain run.
{ find "$corpus" -type f | sort; find "$large" -type f | sort; } > "$work/inputs"
if [ -s "$work/inputs" ]; then
  xargs "$fuzzer" -runs=1 < "$work/inputs" > "$work/replay.log" 2>&1 || { cat "$work/replay.log"; exit 1; }
fi
# With a fixed seed the inputs are the same in every run only when the
# addresses are too: the comparisons libFuzzer learns from include pointers.
# So address space randomisation is turned off for the run where it can be
# (setarch -R).
# The environment is fixed too (it lies on the stack): the same inputs from
# ctest and from a shell.
fixed=""
if [ "$mode" = runs ]; then
  fixed="env -i PATH=$PATH TMPDIR=$TMPDIR"
  [ -n "${ASAN_OPTIONS:-}" ] && fixed="$fixed ASAN_OPTIONS=$ASAN_OPTIONS"
  [ -n "${UBSAN_OPTIONS:-}" ] && fixed="$fixed UBSAN_OPTIONS=$UBSAN_OPTIONS"
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed="$fixed setarch $(uname -m) -R"
  else
    echo "run-fuzzer.sh: address randomisation stays on here (setarch -R refused): the inputs may differ between runs" >&2
  fi
fi
# shellcheck disable=SC2086  # $fixed and $limit are several words
$fixed "$fuzzer" $limit -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$corpus" "$large/seeds"
# The inputs kept, by name (libFuzzer names them by their SHA-1): two runs
# with the same seed show the same list.
echo "inputs kept: $(ls "$work/corpus" | wc -l), their names' digest $(ls "$work/corpus" | sort | sha1sum | cut -c1-16)"
