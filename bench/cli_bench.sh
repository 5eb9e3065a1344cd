#!/bin/bash
# The command-line mode as a whole process, in one command:
# - `quorvane --version` and `quorvane fai FN31PR EM79UT` against a plain C
#   program that prints a line: median CPU and wall time of RUNS runs each,
#   and the ratio of the medians, with the load average;
# - the shared libraries each loads (the dynamic loader's own account);
# - `quorvane fai` for a pair of stations in both field models and on a frame
#   made from the world atlas (CPU and wall per run);
# - 1,000 pairs (a fixed set over North America) as one `fai --pairs` run
#   against single runs of 100 of them: pairs a second on one core.
#
#   bench/cli_bench.sh QUORVANE_BINARY DATA_DIR [RUNS]
#
# Use a Release build (no sanitizers). Needs a C compiler (cc), Python 3
# and /usr/bin/time (Debian package time).
set -u
binary=$(readlink -f "${1:?usage: cli_bench.sh QUORVANE_BINARY DATA_DIR [RUNS]}")
data_dir=$(readlink -f "${2:?usage: cli_bench.sh QUORVANE_BINARY DATA_DIR [RUNS]}")
runs=${3:-7}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-cli-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$data_dir/map.esp" "$data_dir/magdipv2.dat" "$data_dir/world.atlas" "$work/"
cd "$work" || exit 1
printf '#include <stdio.h>\nint main(void) { puts("quorvane 1"); return 0; }\n' >plain.c
cc -O2 -o plain plain.c || { echo "cli_bench.sh: no C compiler (cc)" >&2; exit 1; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

# Median CPU and wall milliseconds of `runs` runs of a command (after one
# to warm the caches), as "CPU WALL": each run's own CPU time from wait4.
medians() {
    python3 - "$runs" "$@" <<'PY'
import os, statistics, subprocess, sys, time
runs, command = int(sys.argv[1]), sys.argv[2:]
def one():
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(child.pid, 0)
    return (usage.ru_utime + usage.ru_stime) * 1000, (time.perf_counter() - start) * 1000
one()
cpu, wall = zip(*(one() for _ in range(runs)))
print("%.2f %.2f" % (statistics.median(cpu), statistics.median(wall)))
PY
}

# The libraries the dynamic loader initialised for a command.
libraries() { LD_DEBUG=libs "$@" 2>&1 >/dev/null | grep -c 'calling init:'; }

read -r plain_cpu plain_wall <<<"$(medians ./plain)"
printf '%-42s %8s %8s %10s %9s\n' "whole process (median of $runs)" "CPU ms" "wall ms" "CPU/plain" "libraries"
printf '%-42s %8.2f %8.2f %10s %9s\n' "plain C program" "$plain_cpu" "$plain_wall" "1.0" "$(libraries ./plain)"
whole() {
    local label=$1
    shift
    local cpu wall
    read -r cpu wall <<<"$(medians "$@")"
    awk -v l="$label" -v c="$cpu" -v w="$wall" -v p="$plain_cpu" -v n="$(libraries "$@")" \
        'BEGIN { printf "%-42s %8.2f %8.2f %10.1f %9d\n", l, c, w, (p > 0 ? c / p : 0), n }'
}
whole "quorvane --version" "$binary" --version
whole "quorvane fai FN31PR EM79UT" "$binary" fai FN31PR EM79UT
whole "quorvane fai FN31PR EM79UT --field exact" "$binary" fai FN31PR EM79UT --field exact --epoch 2026
whole "quorvane fai FN31PR EM79UT --frame" "$binary" fai FN31PR EM79UT --frame 55,25,-105,-60
full=$(dirname "$binary")/quorvane-full
[ -x "$full" ] && echo "the whole program (quorvane-full --version) loads $(libraries "$full" --version) libraries"

# 1,000 pairs of six-character grid squares over the bundled map's North
# America, the same every run.
awk 'function square(lat, lon,   x, y, a, b, c, d) {
         x = lon + 180; y = lat + 90; a = int(x / 20); b = int(y / 10)
         c = int((x - a * 20) / 2); d = int(y - b * 10)
         return sprintf("%c%c%d%d%c%c", 65 + a, 65 + b, c, d, 97 + int((x - a * 20 - c * 2) * 12),
                        97 + int((y - b * 10 - d) * 24))
     }
     BEGIN { srand(36); for (i = 0; i < 1000; i++)
                 print square(25 + rand() * 30, -125 + rand() * 60), square(25 + rand() * 30, -125 + rand() * 60) }' \
    >pairs.txt
head -n 100 pairs.txt >pairs100.txt
/usr/bin/time -f '%U %S %e' -o batch.txt "$binary" fai --pairs pairs.txt >batch.out 2>/dev/null
/usr/bin/time -f '%U %S %e' -o singles.txt sh -c \
    'while read -r a b; do "$0" fai "$a" "$b" >/dev/null 2>&1; done <pairs100.txt' "$binary"
if [ "$(grep -c '^pair ' batch.out)" -eq 1000 ]; then
    tail -n 1 batch.txt | awk -v n=1000 '{ printf "%-42s %8.1f pairs/s CPU %8.1f pairs/s wall\n", "fai --pairs (1,000 pairs, one run)", n / ($1 + $2), n / $3 }'
else
    echo "fai --pairs: not this program's (no 1,000 results)"
fi
awk -v n=100 '{ printf "%-42s %8.1f pairs/s CPU %8.1f pairs/s wall\n", "fai GRID1 GRID2 (100 single runs)", n / ($1 + $2), n / $3 }' <(tail -n 1 singles.txt)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
