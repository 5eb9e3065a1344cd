# Sourced by the window benches (window_bench.sh, live_window_bench.sh):
#
#   source bench/xvfb_common.sh NAME DATA_DIR
#
# makes a scratch folder ($work, named after NAME) with copies of the data
# files and goes there (with remembered settings of its own, none at the
# start), starts a virtual X display (Xvfb, 1024 x 768, DISPLAY
# exported) that is stopped with the program ($app_pid) and the folder
# removed when the bench ends, and gives the CPU clock of a process: cpu_ns,
# cpu_ms (every thread, from /proc/PID/task/*/schedstat: /proc/PID/stat
# counts in 10 ms ticks, too coarse for start-up and for one analysis) and
# now_ms.
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-$1.XXXXXX")
cp "$2/map.esp" "$2/magdipv2.dat" "$work/"
cd "$work" || exit 1
export XDG_RUNTIME_DIR="$work/xdg"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# Remembered settings of the bench's own: it starts with the defaults (mouse
# entry, live mode off) and never reads or changes the user's.
export XDG_STATE_HOME="$work/state"

xvfb_pid= app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

: >display
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>display >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s display ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '[:space:]' <display)"
until xdotool getdisplaygeometry >/dev/null 2>&1; do sleep 0.1; done

cpu_ns() {
    local t s sum=0
    for t in /proc/"$1"/task/*/schedstat; do read -r s _ <"$t" 2>/dev/null && sum=$((sum + s)); done
    echo "$sum"
}
cpu_ms() { echo $(( $(cpu_ns "$1") / 1000000 )); }
now_ms() { date +%s%3N; }
