#!/bin/bash
# The command-line mode as a whole process: `quorvane fai` for a pair of
# stations (start-up, the map, the dip table, F2's search, the CSV on
# standard output), table and exact field model, wall and CPU time per run.
#
#   bench/cli_bench.sh QUORVANE_BINARY DATA_DIR [RUNS]
#
# Use a Release build (no sanitizers).
set -u
binary=$(readlink -f "${1:?usage: cli_bench.sh QUORVANE_BINARY DATA_DIR [RUNS]}")
data_dir=$(readlink -f "${2:?usage: cli_bench.sh QUORVANE_BINARY DATA_DIR [RUNS]}")
runs=${3:-10}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-cli-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$data_dir/map.esp" "$data_dir/magdipv2.dat" "$work/"
cd "$work" || exit 1

measure() {
    local label=$1
    shift
    "$binary" "$@" >/dev/null || { echo "$label: failed" >&2; return 1; }  # warm the caches
    local start end
    start=$(date +%s.%N)
    local times
    times=$( { TIMEFORMAT='%U %S'; time for ((i = 0; i < runs; i++)); do "$binary" "$@" >/dev/null; done; } 2>&1 )
    end=$(date +%s.%N)
    read -r user sys <<<"$times"
    awk -v l="$label" -v s="$start" -v e="$end" -v u="$user" -v y="$sys" -v n="$runs" \
        'BEGIN { printf "%-40s %8.1f ms wall  %8.1f ms CPU per run (%d runs)\n", l, (e - s) * 1000 / n, (u + y) * 1000 / n, n }'
}

measure "fai FN31PR EM79UT (table, csv)" fai FN31PR EM79UT --format csv
measure "fai FN31PR EM79UT (exact, csv)" fai FN31PR EM79UT --format csv --field exact --epoch 2026
measure "fai IO91 JO62 (table, text)" fai IO91 JO62
