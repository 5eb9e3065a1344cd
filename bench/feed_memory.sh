#!/bin/bash
# Peak memory and time of the feed readers on the feeds' real size (the
# whole OVATION grid, about 1 MB) and on the largest texts a download may
# bring (8 MiB of `[0,0,...]`, of `[{},...]`, of K-index rows), one process
# per reading: the peak resident size (KiB) and the wall time of
# tests/support/read_feed.cpp, which reads the file and nothing else. The
# baseline row is an empty K-index list: the helper's own size.
#
#   bench/feed_memory.sh READ_FEED_BINARY
#
# READ_FEED_BINARY is quorvane_read_feed of a build (tests/feed_memory.cmake
# builds it without the sanitizers in every build). Needs python3 and
# /usr/bin/time.
set -eu
binary=$(readlink -f "${1:?usage: feed_memory.sh READ_FEED_BINARY}")
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-feed-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
cap = 8 << 20
def repeated(element, size=cap):
    count = (size - 2) // (len(element) + 1)
    return "[" + ",".join([element] * count) + "]"
points = []
for lon in range(360):
    for lat in range(-90, 91):
        p = (lon * 7 + lat) % 90 if 55 < lat < 75 else 0
        points.append(f"[{lon}, {lat}, {p}]")
header = '{"Observation Time":"2026-05-28T00:50:00Z","Forecast Time":"2026-05-28T01:35:00Z",'
files = {
    "empty.json": "[]",
    "ovation.json": header + '"Data Format":"[Longitude, Latitude, Aurora]","coordinates":[' + ", ".join(points) + "]}",
    "zeros.json": repeated("0"),
    "objects.json": repeated("{}"),
    "rows.json": repeated('{"time_tag":"2026-05-27T21:00:00","Kp":3.33}'),
    "points.json": header + '"coordinates":' + repeated("[0,60,5]", cap - 100) + "}",
}
for name, text in files.items():
    open(name, "w").write(text)
PY

printf '%-34s %10s %8s  %s\n' "reading" "peak KiB" "seconds" "result"
for run in "kp empty" "aurora ovation" "kp zeros" "kp objects" "kp rows" "aurora zeros" "aurora points"; do
    set -- $run
    /usr/bin/time -o time.txt -f '%M %e' "$binary" "$1" "$2.json" 2026-05-28T01:00 >said.txt 2>&1 || true
    read -r peak seconds <time.txt
    printf '%-34s %10s %8s  %s\n' "$1 $2.json ($(wc -c <"$2.json") bytes)" "$peak" "$seconds" "$(head -c 60 said.txt)"
done
