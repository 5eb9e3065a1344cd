#!/bin/bash
# An operator's evening in the window, end to end on a virtual X display with
# Openbox, a real rotctld (Hamlib's dummy rotator) and a K-index server on
# 127.0.0.1:
#   - row 1 shows the K-index the server gives;
#   - F11 makes the window cover the screen, and F11 again gives back its size;
#   - + zooms, an arrow key moves the map, and Home gives back exactly the
#     map the run began with;
#   - A draws the aurora oval of the server's nowcast, and A again takes it
#     away without a trace;
#   - live mode (L): during F1's pick the loci follow the pointer, and a
#     pointer moved away and back leaves exactly the first picture (no stale
#     pixels of the other position);
#   - R with --rotator-offset 180 turns the rotator to the bearing plus 180
#     degrees, as rotctl (an independent reader) sees it, and the beam is
#     drawn; S stops a turn on its way; P parks it where Hamlib's park puts it;
#   - closing the window through the window manager (Alt+F4) ends the
#     program with status 0 and keeps the settings;
#   - a second run starts with the location, height, field model and entry
#     mode set in the first.
#
#   operator_window_test.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR
# Exits 77 (skipped) only when no X server can be started here (in CI, where
# CI=true, that fails instead: tests/support/test_env.sh). Every wait polls
# its condition; screenshots and the programs' output are left in OUTPUT_DIR
# after a failure.
set -u

binary=${1:?usage: operator_window_test.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR}
data_dir=${2:?usage: operator_window_test.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR}
out_dir=${3:?usage: operator_window_test.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR}
mkdir -p "$out_dir"
rm -f "$out_dir"/*.ppm "$out_dir"/*.png "$out_dir"/*.log "$out_dir"/*.txt

root_w=1024
root_h=768

xvfb_pid= wm_pid= app_pid= rot_pid= server_pid=
stop() {
    end_process "$1"
}
cleanup() { stop "$app_pid"; stop "$rot_pid"; stop "$server_pid"; stop "$wm_pid"; stop "$xvfb_pid"; }
trap cleanup EXIT

# use_scratch_home, skip_test (a failure in CI)
test_support="$(cd "$(dirname "$0")/../support" && pwd)"
. "$test_support/test_env.sh"
skip() { skip_test "$@"; }
fail() {
    echo "FAILED: $*"
    for log in program.log program-second.log openbox.log rotctld.log server.log; do
        [ -s "$out_dir/$log" ] && { echo "--- $log ---"; tail -n 40 "$out_dir/$log"; }
    done
    echo "screenshots and output are in $out_dir"
    exit 1
}
note() { echo "ok: $*"; }
# start_xvfb, start_openbox, await_window, xvfb_said, count_pixels,
# measure_window, screen_rect
source "$(dirname "$0")/x_session.sh"

for tool in xdotool import compare convert xprop xwininfo python3 rotctld rotctl; do
    command -v "$tool" >/dev/null 2>&1 ||
        fail "$tool is not installed (Debian packages xdotool, imagemagick, x11-utils, python3, libhamlib-utils)"
done
command -v openbox >/dev/null 2>&1 || fail "openbox is not installed (Debian package openbox)"
[ -x "$binary" ] || fail "no program at $binary"
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed, so no X display can be started"

run_dir="$out_dir/run"
rm -rf "$run_dir"
mkdir -p "$run_dir"
cp "$data_dir/map.esp" "$data_dir/magdipv2.dat" "$data_dir/world.atlas" "$run_dir/" ||
    fail "the data files could not be copied to $run_dir"
use_scratch_home "$out_dir/scratch" || fail "no scratch home could be made in $out_dir/scratch"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# A loopback port the kernel had free a moment ago.
free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# --- The rotator and the K-index server ------------------------------------------
rot_port=$(free_port)
rotctld -m 1 -T 127.0.0.1 -t "$rot_port" >"$out_dir/rotctld.log" 2>&1 &
rot_pid=$!
# The rotator's azimuth as rotctl reads it from the daemon (empty when it does not answer).
rotator_azimuth() {
    timeout 30 rotctl -m 2 -r "127.0.0.1:$rot_port" p 2>/dev/null | head -n 1
}
deadline=$((SECONDS + launch_seconds))
until [ -n "$(rotator_azimuth)" ]; do
    kill -0 "$rot_pid" 2>/dev/null || fail "rotctld ended at once"
    [ $SECONDS -lt $deadline ] || fail "waited $launch_seconds s for rotctld on 127.0.0.1:$rot_port to answer rotctl"
    sleep 0.2
done
note "rotctld answers on 127.0.0.1:$rot_port (azimuth $(rotator_azimuth))"

# A minute-by-minute K-index feed whose newest value is ten minutes old.
www="$out_dir/www"
mkdir -p "$www"
python3 - "$www/kp.json" <<'PY'
import datetime, json, sys
now = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0)
rows = []
for minutes, value in ((12, 4.33), (11, 4.67), (10, 5.33)):
    t = (now - datetime.timedelta(minutes=minutes)).strftime("%Y-%m-%dT%H:%M:%S")
    rows.append({"time_tag": t, "kp_index": int(value), "estimated_kp": value, "kp": "5P"})
json.dump(rows, open(sys.argv[1], "w"))
PY
# An aurora nowcast in the feed's shape: an oval round the pole, strongest at 64 degrees north.
python3 - "$www/aurora.json" <<'PY'
import datetime, json, sys
now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
stamp = lambda t: t.strftime("%Y-%m-%dT%H:%M:%SZ")
cells = [[lon, lat, max(0, 60 - 12 * abs(lat - 64))] for lon in range(360) for lat in range(55, 74)]
json.dump({"Observation Time": stamp(now - datetime.timedelta(minutes=5)),
           "Forecast Time": stamp(now + datetime.timedelta(minutes=30)),
           "Data Format": "[Longitude, Latitude, Aurora]", "coordinates": cells}, open(sys.argv[1], "w"))
PY
http_port=$(free_port)
python3 -m http.server "$http_port" --bind 127.0.0.1 --directory "$www" >"$out_dir/server.log" 2>&1 &
server_pid=$!
deadline=$((SECONDS + launch_seconds))
until python3 -c "import urllib.request, sys; urllib.request.urlopen('http://127.0.0.1:$http_port/kp.json', timeout=10).read()" 2>/dev/null; do
    kill -0 "$server_pid" 2>/dev/null || fail "the K-index server ended at once"
    [ $SECONDS -lt $deadline ] || fail "waited $launch_seconds s for the K-index server on 127.0.0.1:$http_port"
    sleep 0.2
done
note "the K-index server answers on 127.0.0.1:$http_port"

# --- The X server and the window manager -----------------------------------------
start_xvfb || skip "Xvfb could not be started or accepts no clients: $(xvfb_said)"
echo "virtual display $DISPLAY, ${root_w}x${root_h}"
start_openbox || fail "openbox did not come up"
note "openbox manages the display"

# --- Reading the window ------------------------------------------------------------

# Window coordinates of the middle of screen pixel X Y (sets move_x, move_y).
pointer_at() {
    move_x=$((box_x - win_x + ((2 * $1 + 1) * box_w) / 1280))
    move_y=$((box_y - win_y + ((2 * $2 + 1) * box_h) / 700))
}

cyan="0 170 170"
grey="170 170 170"
# Presses key $1 and waits for its question on text row 20 or 21 (more light grey
# there than before).
prompt=-
row20_grey() {
    screen_rect 0 266 640 294
    prompt=$(count_pixels $rx0 $ry0 $rx1 $ry1 "$grey")
}
ask() {
    take_shot "before-$1"
    row20_grey
    local before=$prompt deadline=$((SECONDS + 60))
    xdotool key "$1"
    until { take_shot "asked-$1"; row20_grey; [ "$prompt" -ge $((before + 50)) ]; }; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended early (while waiting for $1's question)"
        [ $SECONDS -lt $deadline ] || fail "$1 showed no question on rows 20-21 within 60 s (grey pixels $before -> $prompt)"
        sleep 0.3
    done
}
frame=-
menu_frame_shown() {
    screen_rect 0 300 640 350
    frame=$(count_pixels $rx0 $ry0 $rx1 $ry1 "$cyan")
    [ "$frame" -ge 1000 ]
}
await_menu() {
    local deadline=$((SECONDS + 60))
    until { take_shot "$1"; menu_frame_shown; }; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended early (while waiting for the menu: $1)"
        [ $SECONDS -lt $deadline ] || fail "no menu in its cyan frame within 60 s ($1; frame pixels $frame)"
        sleep 0.3
    done
}
# Waits up to 60 s for the program to end; sets status.
await_end() {
    local deadline=$((SECONDS + 60))
    while kill -0 "$app_pid" 2>/dev/null; do
        [ $SECONDS -lt $deadline ] || { take_shot still-running; fail "$1 did not end the program within 60 s"; }
        sleep 0.1
    done
    wait "$app_pid"
    status=$?
    app_pid=
}

start_program() {
    local log=$1
    shift
    (cd "$run_dir" && SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy exec "$binary" "$@") >"$out_dir/$log" 2>&1 &
    app_pid=$!
    await_window "$app_pid"
    case $? in
    1) fail "the program ended before its window appeared" ;;
    2) fail "no window named Quorvane appeared within $launch_seconds s" ;;
    esac
    # Openbox frames the window and may move it once: wait until it keeps its
    # place and size for one look.
    local last= now
    for _ in $(seq 300); do
        sleep 0.2
        measure_window
        now="$win_x $win_y $win_w $win_h"
        [ -n "$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p')" ] && [ "$now" = "$last" ] && break
        last=$now
    done
    timeout 60 xdotool windowactivate --sync "$window" >/dev/null 2>&1 ||
        timeout 60 xdotool windowfocus --sync "$window" || fail "the window could not be given the keyboard focus within 60 s"
}

# --- The first run ----------------------------------------------------------------------
start_program program.log --rotator "2,127.0.0.1:$rot_port" --rotator-offset 180 \
    --kp "http://127.0.0.1:$http_port/kp.json" --aurora "http://127.0.0.1:$http_port/aurora.json" --exit-text "$out_dir/first.txt"
measure_window
note "window ${win_w}x${win_h} at $win_x,$win_y"
await_menu menu
first_w=$win_w first_h=$win_h

# F11: the window covers the screen, and F11 again gives back its size.
xdotool key F11
deadline=$((SECONDS + 60))
until measure_window; [ "$win_w" -eq "$root_w" ] && [ "$win_h" -eq "$root_h" ]; do
    [ $SECONDS -lt $deadline ] || fail "F11 did not make the window cover the ${root_w}x${root_h} screen within 60 s (it is ${win_w}x${win_h})"
    sleep 0.2
done
await_menu full-screen
note "F11: the window covers the screen"
xdotool key F11
deadline=$((SECONDS + 60))
until measure_window; [ "$win_w" -eq "$first_w" ] && [ "$win_h" -eq "$first_h" ]; do
    [ $SECONDS -lt $deadline ] || fail "F11 again did not give back the ${first_w}x${first_h} window within 60 s (it is ${win_w}x${win_h})"
    sleep 0.2
done
await_menu windowed
note "F11 again: the window is ${win_w}x${win_h} again"

# Keyboard zoom and pan, and Home back to the first map.
pointer_at 320 140
xdotool mousemove --sync --window "$window" "$move_x" "$move_y"
map_settled 60 "$out_dir/map-first.png" first-map || fail "the first map did not settle"
xdotool key plus
map_changes 120 "$out_dir/map-first.png" 5000 "$out_dir/map-zoomed.png" zoomed ||
    fail "+ did not zoom the map"
note "+ zooms the map ($(pixels_apart "$out_dir/map-first.png" "$out_dir/map-zoomed.png") pixels changed)"
xdotool key Right
map_changes 120 "$out_dir/map-zoomed.png" 5000 "$out_dir/map-moved.png" moved ||
    fail "the right arrow did not move the map"
note "the right arrow moves the map"
xdotool key Home
map_changes 120 "$out_dir/map-moved.png" 5000 "$out_dir/map-home.png" home || fail "Home did not change the map"
apart=$(pixels_apart "$out_dir/map-first.png" "$out_dir/map-home.png")
[ "$apart" = 0 ] || fail "Home did not give back the first map: $apart pixels differ"
note "Home gives back exactly the first map"

# A: the aurora oval of the server's nowcast on the map, and off again.
xdotool key a
map_changes 120 "$out_dir/map-home.png" 500 "$out_dir/map-aurora.png" aurora || fail "A drew no aurora oval"
note "A draws the oval ($(pixels_apart "$out_dir/map-home.png" "$out_dir/map-aurora.png") pixels)"
xdotool key a
map_changes 120 "$out_dir/map-aurora.png" 500 "$out_dir/map-aurora-off.png" aurora-off || fail "A again left the oval"
apart=$(pixels_apart "$out_dir/map-home.png" "$out_dir/map-aurora-off.png")
[ "$apart" = 0 ] || fail "A again did not give back the map without the oval: $apart pixels differ"
note "A again takes the oval away"

# Live mode: F1's loci follow the pointer, and nothing of another position stays.
xdotool key l
xdotool key F1
pointer_at 250 120
live_a_x=$move_x live_a_y=$move_y
# A move along the row only: the loci follow an x alone too.
pointer_at 420 120
live_b_x=$move_x live_b_y=$move_y
xdotool mousemove --sync --window "$window" "$live_a_x" "$live_a_y"
map_changes 120 "$out_dir/map-home.png" 200 "$out_dir/live-a.png" live-a ||
    fail "live F1 drew nothing at the pointer"
xdotool mousemove --sync --window "$window" "$live_b_x" "$live_b_y"
map_changes 120 "$out_dir/live-a.png" 200 "$out_dir/live-b.png" live-b ||
    fail "live F1's loci did not follow the pointer"
xdotool mousemove --sync --window "$window" "$live_a_x" "$live_a_y"
map_changes 120 "$out_dir/live-b.png" 200 "$out_dir/live-a-again.png" live-a-again ||
    fail "live F1's loci did not follow the pointer back"
apart=$(pixels_apart "$out_dir/live-a.png" "$out_dir/live-a-again.png")
[ "$apart" = 0 ] || fail "the pointer moved away and back left $apart pixels unlike the first picture there"
note "live F1 follows the pointer and leaves no stale pixels"
xdotool click 1
await_menu live-picked
xdotool key F5
map_changes 120 "$out_dir/live-a-again.png" 200 "$out_dir/cleared.png" cleared || fail "F5 did not clear the map"
xdotool key l

# Keyboard entry, own location, height 120 km, the exact field.
xdotool key k
ask F7
xdotool type FN31PR
xdotool key Return
await_menu located
xdotool key F8
xdotool key m
await_menu settings-set

# R: the bearing goes to the rotator with the offset added; rotctl reads it.
map_settled 60 "$out_dir/before-beam.png" before-beam || fail "the map did not settle before R"
ask r
xdotool type 45
xdotool key Return
# Reads the rotator until its azimuth lies within $2 degrees of $1 (for up to
# $3 seconds); sets azimuth.
azimuth=-
rotator_reaches() {
    local want=$1 within=$2 deadline=$((SECONDS + $3))
    while :; do
        azimuth=$(rotator_azimuth)
        if [ -n "$azimuth" ] && python3 -c "import sys; a, w, d = map(float, sys.argv[1:]); sys.exit(0 if abs((a - w + 180) % 360 - 180) <= d else 1)" "$azimuth" "$want" "$within"; then
            return 0
        fi
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.5
    done
}
rotator_reaches 225 1 180 || fail "R 45 with --rotator-offset 180 did not bring the rotator to 225 degrees (rotctl reads $azimuth)"
note "R 45 turned the rotator to $azimuth (offset 180 added)"
map_changes 60 "$out_dir/before-beam.png" 50 "$out_dir/beam.png" beam || fail "no beam was drawn for the rotator"
note "the beam is drawn ($(pixels_apart "$out_dir/before-beam.png" "$out_dir/beam.png") pixels)"

# S stops a turn on its way: R 135 (to 315) from 225, then S at once.
ask r
xdotool type 135
xdotool key Return
deadline=$((SECONDS + 120))
until azimuth=$(rotator_azimuth); [ -n "$azimuth" ] && python3 -c "import sys; sys.exit(0 if 232 <= float(sys.argv[1]) <= 300 else 1)" "$azimuth"; do
    [ $SECONDS -lt $deadline ] || fail "R 135 did not start the rotator towards 315 degrees (rotctl reads $azimuth)"
    sleep 0.2
done
xdotool key s
# Stopped: two readings two seconds apart agree, short of 315.
deadline=$((SECONDS + 120))
while :; do
    first_reading=$(rotator_azimuth)
    sleep 2
    second_reading=$(rotator_azimuth)
    [ -n "$first_reading" ] && [ "$first_reading" = "$second_reading" ] && break
    [ $SECONDS -lt $deadline ] || fail "S did not stop the rotator (rotctl read $first_reading, then $second_reading)"
done
python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) < 314 else 1)" "$second_reading" ||
    fail "S did not stop the turn on its way: the rotator reached $second_reading"
note "S stopped the rotator at $second_reading on its way to 315"

# P parks it where Hamlib's park puts it: the dummy's park position, as a
# direct park through rotctld shows (the daemon is told again afterwards).
xdotool key p
rotator_reaches 0 1 180 || fail "P did not park the rotator at 0 degrees (rotctl reads $azimuth)"
note "P parked the rotator ($azimuth)"

# Closing through the window manager: Alt+F4 (Openbox's Close).
xdotool key F5
await_menu before-close
xdotool key alt+F4
await_end "Alt+F4 (closing through the window manager)"
[ "$status" -eq 0 ] || fail "the program ended with status $status when the window manager closed it"
note "Alt+F4 ends the program with status 0"
# "Kp 5.33", or "Kp5.3" beside the pointer's read-out.
grep -Eq 'Kp ?5\.3' "$out_dir/first.txt" ||
    fail "row 1 did not show the server's K-index 5.33: $(head -n 1 "$out_dir/first.txt")"
note "row 1 showed the server's K-index ($(head -n 1 "$out_dir/first.txt" | tr -s ' '))"
state_file="$XDG_STATE_HOME/quorvane/state"
[ -s "$state_file" ] || fail "no remembered settings in $state_file"

# --- The second run starts as the first ended ------------------------------------------
start_program program-second.log --exit-text "$out_dir/second.txt"
await_menu second-menu
xdotool key F10
await_end "F10 in the second run"
[ "$status" -eq 0 ] || fail "the second run ended with status $status after F10"
row1=$(head -n 1 "$out_dir/second.txt")
row20=$(sed -n 20p "$out_dir/second.txt")
case $row1 in
*WMM*"Scattering height: 120 km"*) ;;
*) fail "the second run did not start with the exact field and 120 km: row 1 is '$row1'" ;;
esac
case $row20 in
*kybd*) ;;
*) fail "the second run did not start in keyboard mode: row 20 is '$row20'" ;;
esac
grep -Eq '^location = 41\.[0-9]+ -72\.[0-9]+' "$state_file" ||
    fail "the remembered location is not FN31PR's: $(tr '\n' '|' <"$state_file")"
note "the second run starts with WMM, 120 km, keyboard entry and FN31PR's location"

rm -f "$out_dir"/shot*.ppm
echo "PASSED"
