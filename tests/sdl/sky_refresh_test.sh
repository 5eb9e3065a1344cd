#!/bin/bash
# The window's feeds come round again: a K-index and an aurora server on
# 127.0.0.1 named in the settings file with `refresh = 5s` (a source on this
# machine may be read that often), the oval shown with A, then both files
# replaced on the server. Checked:
#   - the program reads the sources again by itself (the server's log);
#   - row 1 takes the new K-index (and says so in the last screen's text);
#   - the oval on the map is the new one, drawn as a fresh run with the new
#     files draws it: pixel for pixel, nothing of the old oval left;
#   - F10 ends the program with status 0.
#
#   sky_refresh_test.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR
# Exits 77 (skipped) only when no X server can be started here (in CI, where
# CI=true, that fails instead: tests/support/test_env.sh). Every wait polls.
set -u

binary=${1:?usage}
data_dir=${2:?usage}
out_dir=${3:?usage}
mkdir -p "$out_dir"
rm -f "$out_dir"/*.ppm "$out_dir"/*.png "$out_dir"/*.log
root_w=800
root_h=600

xvfb_pid= app_pid= server_pid=
stop() { end_process "$1"; }
cleanup() { stop "$app_pid"; stop "$server_pid"; stop "$xvfb_pid"; }
trap cleanup EXIT
test_support="$(cd "$(dirname "$0")/../support" && pwd)"
. "$test_support/test_env.sh"
use_scratch_home "$out_dir/scratch" || { echo "FAILED: no scratch home could be made in $out_dir/scratch"; exit 1; }
skip() { skip_test "$@"; }
fail() {
    echo "FAILED: $*"
    for log in program.log reference.log server.log; do
        [ -f "$out_dir/$log" ] && { echo "--- $log ---"; tail -n 40 "$out_dir/$log"; }
    done
    exit 1
}
note() { echo "ok: $*"; }
source "$(dirname "$0")/x_session.sh"

for tool in xdotool import convert compare python3; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed"
done
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")

# Writes the feeds: a minute-by-minute K-index whose newest value is $1,
# $2 minutes old, and an aurora nowcast whose oval is strongest at $3
# degrees north. Each file is replaced whole (written beside, then renamed),
# so that the server never hands out half of one.
www="$out_dir/www"
mkdir -p "$www"
write_feeds() {
    python3 - "$www" "$1" "$2" "$3" <<'PY'
import datetime, json, os, sys
www, kp, age, peak = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
now = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0)
rows = [{"time_tag": (now - datetime.timedelta(minutes=age + k)).strftime("%Y-%m-%dT%H:%M:%S"),
         "kp_index": int(kp), "estimated_kp": kp, "kp": "%dP" % int(kp)} for k in (2, 1, 0)]
cells = [[lon, lat, max(0, 60 - 12 * abs(lat - peak))] for lon in range(360) for lat in range(peak - 9, peak + 10)]
stamp = lambda t: t.strftime("%Y-%m-%dT%H:%M:%SZ")
oval = {"Observation Time": stamp(now - datetime.timedelta(minutes=5)),
        "Forecast Time": stamp(now + datetime.timedelta(minutes=30)),
        "Data Format": "[Longitude, Latitude, Aurora]", "coordinates": cells}
for name, value in (("kp.json", rows), ("aurora.json", oval)):
    with open(os.path.join(www, name + ".new"), "w") as f:
        json.dump(value, f)
    os.replace(os.path.join(www, name + ".new"), os.path.join(www, name))
PY
}
write_feeds 2.33 10 64 || fail "the first feeds could not be written"

port_file="$out_dir/port"
: >"$port_file"
python3 -u - "$www" "$port_file" <<'PY' >"$out_dir/server.log" 2>&1 &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
server_pid=$!
deadline=$((SECONDS + launch_seconds))
until [ -s "$port_file" ]; do
    kill -0 "$server_pid" 2>/dev/null || fail "the feed server ended before it named its port"
    [ $SECONDS -lt $deadline ] || fail "waited $launch_seconds s for the feed server to name its port"
    sleep 0.1
done
port=$(cat "$port_file")
# How many times the server has handed out $1.
served() { grep -c "\"GET /$1 HTTP/1.1\" 200" "$out_dir/server.log"; }

run_dir="$out_dir/run"
rm -rf "$run_dir"
mkdir -p "$run_dir/config/quorvane"
cp "$data_dir/map.esp" "$data_dir/magdipv2.dat" "$run_dir/"
printf 'kp = http://127.0.0.1:%s/kp.json\naurora = http://127.0.0.1:%s/aurora.json\nrefresh = 5s\n' "$port" "$port" \
    >"$run_dir/config/quorvane/quorvane.conf"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

start_xvfb || skip "Xvfb could not be started or accepts no clients: $(xvfb_said)"
xdotool mousemove --sync $((root_w - 1)) $((root_h - 1)) || fail "the pointer could not be moved"

start_program() {
    local log=$1
    shift
    (cd "$run_dir" && XDG_CONFIG_HOME="$run_dir/config" SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
        exec "$binary" "$@") >"$out_dir/$log" 2>&1 &
    app_pid=$!
    await_window "$app_pid"
    case $? in
    1) fail "the program ended before its window appeared ($log)" ;;
    2) fail "no window named Quorvane appeared within $launch_seconds s ($log)" ;;
    esac
    timeout 60 xdotool windowfocus --sync "$window" || fail "the window could not be given the keyboard focus within 60 s"
    measure_window
}
# Row 1's K-index cells (columns 42 to 53) as a PNG of their own.
kp_cells() {
    cell_rect 1 42 53
    convert "$current" -crop "$((rx1 - rx0))x$((ry1 - ry0))+$rx0+$ry0" +repage "$1" 2>/dev/null ||
        fail "row 1 of $current could not be cut out"
}
lit=-
# A K-index value on row 1 ("Kp 2.33 10m" in columns 42 to 53; "Kp --", before
# the first reading, leaves columns 48 to 53 dark).
kp_value_shown() {
    cell_rect 1 48 53
    lit=$(count_pixels $rx0 $ry0 $rx1 $ry1 nonblack)
    [ "$lit" -gt 0 ]
}
# Shows the oval with A, once the first reading (K-index and oval come
# together, in one report) is on row 1; leaves the settled map in $1.
show_oval() {
    wait_for 120 "first reading" kp_value_shown || fail "no K-index on row 1 within 120 s"
    map_settled 60 "$out_dir/$2-bare.png" "$2-bare" || fail "the map did not settle ($2)"
    xdotool key a
    map_changes 120 "$out_dir/$2-bare.png" 500 "$1" "$2-oval" || fail "A drew no oval ($2)"
}

# --- The run whose feeds change ---------------------------------------------------
start_program program.log --exit-text "$out_dir/last-screen.txt"
show_oval "$out_dir/old-oval.png" first
note "A shows the first oval ($(pixels_apart "$out_dir/first-bare.png" "$out_dir/old-oval.png") pixels)"
take_shot old-kp
kp_cells "$out_dir/old-kp.png"
grep -q "refresh of" "$out_dir/program.log" && fail "a source on this machine was not read as often as the setting asks"

kp_before=$(served kp.json) aurora_before=$(served aurora.json)
write_feeds 6.67 2 55 || fail "the new feeds could not be written"
note "the server now gives K 6.67 and an oval at 55 degrees north"
read_again() { [ "$(served kp.json)" -gt "$kp_before" ] && [ "$(served aurora.json)" -gt "$aurora_before" ]; }
wait_for 120 "reading again" read_again || fail "the program did not read its sources again within 120 s of a 5 s refresh"
note "the program read both sources again by itself"
map_changes 120 "$out_dir/old-oval.png" 500 "$out_dir/new-oval.png" new-oval || fail "the oval on the map stayed the old one"
new_kp_shown() {
    kp_cells "$out_dir/now-kp.png"
    [ "$(pixels_apart "$out_dir/old-kp.png" "$out_dir/now-kp.png")" -gt 0 ]
}
wait_for 60 "the new K-index" new_kp_shown || fail "row 1 kept the old K-index"
xdotool key F10
deadline=$((SECONDS + 60))
while kill -0 "$app_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "F10 did not end the program within 60 s"
    sleep 0.1
done
wait "$app_pid"
status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
head -n 1 "$out_dir/last-screen.txt" | grep -Eq 'Kp ?6\.67' ||
    fail "row 1 of the last screen does not show K 6.67: $(head -n 1 "$out_dir/last-screen.txt")"
note "row 1 shows the new K-index: $(head -n 1 "$out_dir/last-screen.txt" | tr -s ' ')"

# --- A fresh run on the new feeds: the same oval ---------------------------------------
start_program reference.log
show_oval "$out_dir/fresh-oval.png" fresh
apart=$(pixels_apart "$out_dir/new-oval.png" "$out_dir/fresh-oval.png")
[ "$apart" = 0 ] || fail "the refreshed oval differs from a fresh run's in $apart pixels"
note "the refreshed map equals a fresh run's on the new feeds, pixel for pixel"
xdotool key F10
deadline=$((SECONDS + 60))
while kill -0 "$app_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "F10 did not end the second run within 60 s"
    sleep 0.1
done
app_pid=
rm -f "$out_dir"/shot*.ppm
echo "PASSED"
