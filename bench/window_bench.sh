#!/bin/bash
# What the window costs, measured on a virtual X display (Xvfb):
#   - CPU per pointer motion while F7 waits for a click (60 moves a second),
#   - idle CPU at the menu,
#   - F3 from FN31PR and F2 FN31PR-EM79UT in the window against the same
#     analysis headless (CPU seconds of the process),
#   - start to the menu in the window (until its start-up work has ended).
#
#   bench/window_bench.sh QUORVANE_BINARY DATA_DIR
#
# Use a Release build (no sanitizers). CPU times come from /proc/PID/task/*/schedstat.
set -u
binary=$(readlink -f "${1:?usage: window_bench.sh QUORVANE_BINARY DATA_DIR}")
data_dir=$(readlink -f "${2:?usage: window_bench.sh QUORVANE_BINARY DATA_DIR}")
source "$(dirname "$(readlink -f "$0")")/xvfb_common.sh" bench "$data_dir"

now_us() { echo "${EPOCHREALTIME/./}"; }
exec {nap}<> <(:)  # read -t on it: a short sleep without starting a process
# Waits until the process has used under 2 ms of CPU in 300 ms (or 60 s passed):
# the waits at the menu wake it briefly.
wait_idle() {
    local last now_cpu deadline=$((SECONDS + 60))
    last=$(cpu_ms "$1")
    while [ $SECONDS -lt $deadline ]; do
        sleep 0.3
        now_cpu=$(cpu_ms "$1")
        [ $((now_cpu - last)) -lt 2 ] && return 0
        last=$now_cpu
    done
}

# Start to menu: from the start of the process to the end of its last burst
# of work, the CPU count read every 2 ms by this shell alone (no process
# started meanwhile that would compete for the CPU). The burst has ended
# once the count grew by less than 0.2 ms in each reading for 300 ms (the
# waits at the menu wake the program briefly). The window must then be
# shown, or the figure is not reported.
start=$(now_us)
"$binary" >program.log 2>&1 &
app_pid=$!
last=0 last_work=$start
while :; do
    used=0  # cpu_ns written out: no subshell every 2 ms
    for f in /proc/"$app_pid"/task/*/schedstat; do read -r s _ <"$f" 2>/dev/null && used=$((used + s)); done
    t=${EPOCHREALTIME/./}
    (( used - last > 200000 )) && last_work=$t
    last=$used
    (( t - last_work >= 300000 || t - start > 60000000 )) && break
    read -r -t 0.002 -u "$nap"
done
window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1)
if [ -n "$window" ]; then
    echo "start to menu (window shown, work done): $(( (last_work - start) / 1000 )) ms wall, $(( used / 1000000 )) ms CPU"
else
    echo "start to menu: no window 300 ms after the work ended" >&2
    until window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1) && [ -n "$window" ]; do sleep 0.01; done
fi
xdotool windowfocus --sync "$window" 2>/dev/null

c0=$(cpu_ms "$app_pid"); sleep 5; c1=$(cpu_ms "$app_pid")
echo "idle at the menu: $(printf "%d.%02d" $(( (c1 - c0) / 50 )) $(( (c1 - c0) % 50 * 2 ))) % of a core ($((c1 - c0)) ms CPU in 5 s)"

eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool key F7
sleep 0.5
moves=300
c0=$(cpu_ms "$app_pid"); t0=$(now_ms)
for k in $(seq $moves); do
    xdotool mousemove --window "$window" $((200 + k % 500)) $((150 + (k * 7) % 300))
    sleep 0.0166
done
c1=$(cpu_ms "$app_pid"); t1=$(now_ms)
used=$((c1 - c0)); span=$((t1 - t0))
echo "pointer motion during a pick: $moves moves in $span ms, $used ms CPU: $(awk -v u=$used -v m=$moves 'BEGIN{printf "%.2f", u/m}') ms a move, $(awk -v u=$used -v s=$span 'BEGIN{printf "%.1f", 100*u/s}') % of a core"
xdotool key Escape
sleep 0.5
xdotool key k
sleep 0.3

headless_cpu() {  # CPU ms of a headless run of the script $1 + $2, less a run of $1 alone
    printf "key k\n$1" >empty.qvs
    printf "key k\n$1$2" >run.qvs
    local a b TIMEFORMAT='%3U %3S'
    a=$( { time "$binary" --script run.qvs >/dev/null 2>&1; } 2>&1 | awk '{print int(($1+$2)*1000)}')
    b=$( { time "$binary" --script empty.qvs >/dev/null 2>&1; } 2>&1 | awk '{print int(($1+$2)*1000)}')
    echo $((a - b))
}
for analysis in "F3 FN31PR" "F2 FN31PR EM79UT"; do
    set -- $analysis
    key=$1; shift
    # Only the last Enter is measured: it starts the analysis. The typing
    # before it is the same work in the window and headless.
    script="key $key\n"
    for square in "$@"; do script="${script}type $square\nenter\n"; done
    script=${script%enter\\n}
    # Five runs each way, for the noise of a shared machine.
    runs=5
    window_ms=0
    for _ in $(seq $runs); do
        xdotool key F5
        xdotool key "$key"
        last=
        for square in "$@"; do
            [ -n "$last" ] && xdotool key Return
            xdotool type "$square"
            last=$square
        done
        wait_idle "$app_pid"
        c0=$(cpu_ms "$app_pid")
        xdotool key Return
        wait_idle "$app_pid"
        c1=$(cpu_ms "$app_pid")
        window_ms=$((window_ms + c1 - c0))
    done
    headless_ms=0
    for _ in $(seq $runs); do headless_ms=$((headless_ms + $(headless_cpu "$script" 'enter\n'))); done
    echo "$key $*: window $((window_ms / runs)) ms CPU, headless $((headless_ms / runs)) ms CPU (means of $runs), ratio $(awk -v w=$window_ms -v h=$headless_ms 'BEGIN{ if (h > 0) printf "%.2f", w/h; else print "-" }')"
done
xdotool key F10
