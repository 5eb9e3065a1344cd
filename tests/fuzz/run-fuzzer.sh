#!/bin/sh
# Runs one fuzz target: first every committed input once (the seeds and the
# regression cases of past findings), then for SECONDS on fresh inputs.
# New inputs go to WORK, never into the committed corpus.
# Usage: run-fuzzer.sh FUZZER CORPUS WORK SECONDS
set -e
fuzzer=$1 corpus=$2 work=$3 seconds=$4
mkdir -p "$work/corpus" "$work/artifacts"
# Absolute names: a target may change its working folder.
corpus=$(cd "$corpus" && pwd) work=$(cd "$work" && pwd)
# Every committed input once, as a plain run.
find "$corpus" -type f | sort > "$work/inputs"
if [ -s "$work/inputs" ]; then
  xargs "$fuzzer" -runs=1 < "$work/inputs" > "$work/replay.log" 2>&1 || { cat "$work/replay.log"; exit 1; }
fi
exec "$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$corpus"
