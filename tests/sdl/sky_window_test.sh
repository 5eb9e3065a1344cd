#!/bin/bash
# The window stays responsive while a download hangs: a server on 127.0.0.1
# that accepts and never answers is the K-index source of a window run on a
# virtual X display. Checked:
#   - the menu appears at once, with "Kp --" on row 1 (no value yet);
#   - F2 starts its entry while the download still waits (row 20);
#   - the time limit (--download-time 30) ends the download with one line of
#     notice, and the program goes on;
#   - F10 ends the program with status 0.
#
#   sky_window_test.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR
# Exits 77 (skipped) only when no X server can be started here (in CI, where
# CI=true, that fails instead: tests/support/test_env.sh). The waits poll and
# end as soon as their condition holds; the download's time limit is long
# enough for a loaded machine to show the menu and answer F2 before it ends,
# and the checks below make sure that they happened before it did.
set -u

binary=${1:?usage}
data_dir=${2:?usage}
out_dir=${3:?usage}
mkdir -p "$out_dir"
rm -f "$out_dir"/*.ppm "$out_dir"/*.log
root_w=800
root_h=600

xvfb_pid= app_pid= server_pid=
cleanup() {
    for pid in "$app_pid" "$server_pid" "$xvfb_pid"; do
        end_process "$pid"
    done
}
trap cleanup EXIT
# use_scratch_home, skip_test (a failure in CI)
test_support="$(cd "$(dirname "$0")/../support" && pwd)"
. "$test_support/test_env.sh"
use_scratch_home "$out_dir/scratch" || { echo "FAILED: no scratch home could be made in $out_dir/scratch"; exit 1; }
skip() { skip_test "$@"; }
fail() {
    echo "FAILED: $*"
    [ -f "$out_dir/program.log" ] && { echo "--- program output ---"; cat "$out_dir/program.log"; }
    exit 1
}
note() { echo "ok: $*"; }
# start_xvfb, await_window, xvfb_said, count_pixels, measure_window, screen_rect, cell_rect
source "$(dirname "$0")/x_session.sh"

for tool in xdotool import python3; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed"
done
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")

# The silent server: accepts, reads, never answers; it ends itself after 300 s.
port_file="$out_dir/port"
: >"$port_file"
python3 - "$port_file" <<'PY' >"$out_dir/server.log" 2>&1 &
import socket, sys, time, threading
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 0))
s.listen(8)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
held = []
s.settimeout(1)
end = time.time() + 300
while time.time() < end:
    try:
        c, _ = s.accept()
        held.append(c)
    except socket.timeout:
        pass
PY
server_pid=$!
deadline=$((SECONDS + launch_seconds))
until [ -s "$port_file" ]; do
    kill -0 "$server_pid" 2>/dev/null || fail "the silent server ended before it named its port: $(cat "$out_dir/server.log")"
    [ $SECONDS -lt $deadline ] || fail "waited $launch_seconds s for the silent server to name its port"
    sleep 0.1
done
port=$(cat "$port_file")

run_dir="$out_dir/run"
rm -rf "$run_dir"
mkdir -p "$run_dir/config/quorvane" "$run_dir/cache"
cp "$data_dir/map.esp" "$data_dir/magdipv2.dat" "$run_dir/"
# The settings file names the source; a junk line is warned about, never fatal.
printf 'kp = http://127.0.0.1:%s/kp.json\nthis is junk\n' "$port" >"$run_dir/config/quorvane/quorvane.conf"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

start_xvfb || skip "Xvfb could not be started: $(xvfb_said)"

started=$SECONDS
(
    cd "$run_dir" || exit 99
    XDG_CONFIG_HOME="$run_dir/config" XDG_CACHE_HOME="$run_dir/cache" XDG_STATE_HOME="$run_dir/state" \
        SDL_RENDER_DRIVER=software \
        SDL_AUDIODRIVER=dummy exec "$binary" --download-time 30
) >"$out_dir/program.log" 2>&1 &
app_pid=$!
await_window "$app_pid"
case $? in
1) fail "the program ended before its window appeared" ;;
2) fail "no window named Quorvane appeared within $launch_seconds s" ;;
esac
timeout 60 xdotool windowfocus --sync "$window" || fail "the window could not be given the keyboard focus within 60 s"

count=-
menu_and_kp() {
    screen_rect 0 300 640 350
    count=$(count_pixels $rx0 $ry0 $rx1 $ry1 "0 170 170")
    [ "$count" -ge 1000 ] || return 1
    # "Kp --" in columns 42 to 46 of row 1.
    cell_rect 1 42 46
    count=$(count_pixels $rx0 $ry0 $rx1 $ry1 "170 170 170")
    [ "$count" -ge 20 ]
}
row20_text() {
    cell_rect 20 1 20
    count=$(count_pixels $rx0 $ry0 $rx1 $ry1 nonblack)
    [ "$count" -ge 20 ]
}

measure_window
wait_for 20 menu menu_and_kp || fail "the menu with 'Kp --' on row 1 did not appear within 20 s ($count pixels)"
note "menu and 'Kp --' shown $((SECONDS - started)) s after the start, the download still waiting"
grep -q "time limit" "$out_dir/program.log" && fail "the download ended before F2 could be tried"
xdotool key F2
wait_for 20 f2 row20_text || fail "F2 showed nothing on row 20 within 20 s while the download waited ($count pixels)"
grep -q "time limit" "$out_dir/program.log" && fail "F2 was not tried while the download waited"
note "F2 answers while the download waits"
xdotool key Escape Return
for _ in $(seq 900); do grep -q "time limit" "$out_dir/program.log" && break; sleep 0.1; done
grep -q "^quorvane: K-index from http://127.0.0.1:$port/kp.json: no answer within the time limit; the previous value is kept$" \
    "$out_dir/program.log" || fail "no one-line notice of the time limit (waited 90 s for it)"
grep -q "this is junk\|line 2 is not" "$out_dir/program.log" || fail "the junk line of the settings file was not warned about"
note "the time limit ended the download with one line of notice"
[ -e "$run_dir/cache/quorvane/kp.cache" ] && fail "something was cached without a good value"

xdotool key F10
for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "F10 did not end the program within 60 s"
wait "$app_pid"
status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
note "F10 ends the program with status 0"
rm -f "$out_dir"/shot*.ppm
echo "PASSED"
