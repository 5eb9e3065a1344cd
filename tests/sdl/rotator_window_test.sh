#!/bin/bash
# The window with a rotator peer that reports an azimuth range no rotator
# has (min_az=1e20, max_az=2e20: the tests' own rotctld,
# tests/support/fake_rotctld.py, on 127.0.0.1), on a virtual X display.
# Such a range once made R turn for ever, and SIGTERM could not end the
# window then. Checked:
#   - the menu appears with the one-line notice on row 21;
#   - R, 45, Enter leave the window answering: K still shows "kybd";
#   - SIGTERM ends the program with status 0; in a second run SIGINT at the
#     menu does the same.
#
#   rotator_window_test.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR
# Exits 77 (skipped) only when no X server can be started here (in CI, where
# CI=true, that fails instead: tests/support/test_env.sh). Every wait polls.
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
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; fi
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

port_file="$out_dir/port"
rm -f "$port_file"
python3 "$test_support/fake_rotctld.py" "$port_file" --range=1e20,2e20 >"$out_dir/server.log" 2>&1 &
server_pid=$!
deadline=$((SECONDS + launch_seconds))
until [ -s "$port_file" ]; do
    kill -0 "$server_pid" 2>/dev/null || fail "the fake rotctld ended before it named its port: $(cat "$out_dir/server.log")"
    [ $SECONDS -lt $deadline ] || fail "waited $launch_seconds s for the fake rotctld to name its port"
    sleep 0.1
done
port=$(cat "$port_file")

run_dir="$out_dir/run"
rm -rf "$run_dir"
mkdir -p "$run_dir"
cp "$data_dir/map.esp" "$data_dir/magdipv2.dat" "$run_dir/"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

start_xvfb || skip "Xvfb could not be started: $(xvfb_said)"

start_program() {
    (
        cd "$run_dir" || exit 99
        SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy exec "$binary" --rotator "2,127.0.0.1:$port"
    ) >"$out_dir/program.log" 2>&1 &
    app_pid=$!
    await_window "$app_pid"
    case $? in
    1) fail "the program ended before its window appeared" ;;
    2) fail "no window named Quorvane appeared within $launch_seconds s" ;;
    esac
    timeout 60 xdotool windowfocus --sync "$window" || fail "the window could not be given the keyboard focus within 60 s"
}

count=-
menu_and_notice() {
    screen_rect 0 300 640 350
    count=$(count_pixels $rx0 $ry0 $rx1 $ry1 "0 170 170")
    [ "$count" -ge 1000 ] || return 1
    # "Rotator: ..." in row 21.
    cell_rect 21 1 40
    count=$(count_pixels $rx0 $ry0 $rx1 $ry1 nonblack)
    [ "$count" -ge 100 ]
}
kybd_shown() {
    cell_rect 20 76 79
    count=$(count_pixels $rx0 $ry0 $rx1 $ry1 "170 170 170")
    [ "$count" -ge 20 ]
}
# Sends signal $1 and waits up to 60 s for the program to end with status 0.
expect_end_by() {
    kill -s "$1" "$app_pid"
    for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app_pid" 2>/dev/null && fail "SIG$1 did not end the program within 60 s"
    wait "$app_pid"
    local status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "after SIG$1 the program ended with status $status"
    note "SIG$1 ends the program with status 0"
}

start_program
measure_window
wait_for 60 menu menu_and_notice || fail "the menu with a rotator notice on row 21 did not appear within 60 s ($count pixels)"
note "menu shown with the rotator's notice"
xdotool key r
xdotool type 45
xdotool key Return
xdotool key k
wait_for 60 kybd kybd_shown || fail "after R, 45, Enter the window did not answer K within 60 s ($count pixels)"
note "the window answers after R"
grep -q "implausible azimuth range" "$out_dir/program.log" && fail "the notice went to the terminal"
expect_end_by TERM

start_program
measure_window
wait_for 60 menu-again menu_and_notice || fail "the second run's menu did not appear within 60 s ($count pixels)"
expect_end_by INT
rm -f "$out_dir"/shot*.ppm
echo "PASSED"
