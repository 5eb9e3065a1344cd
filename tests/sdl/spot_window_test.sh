#!/bin/bash
# The window follows a DX cluster: a small node on 127.0.0.1
# (tests/spots/cluster_node.py) logs the program in with the call of --call,
# sends recorded spots, drops the connection in the middle of a line and
# takes it back with more; an ADIF log is named by `adif =` in the settings
# file. Checked:
#   - the node logs the program in twice with its call (it came back after
#     the drop by itself);
#   - D opens the spot page, and it lists the 15 spots of both sources (the
#     ones sent after the reconnection too), no more;
#   - row 20 (the exit text's) counts them by class with each source's
#     state: every spot of the cluster came, and none of the half line;
#   - SIGTERM ends the program with status 0.
# The spot page's screenshot is kept as spot-page.png in OUTPUT_DIR.
#
#   spot_window_test.sh QUORVANE_BINARY DATA_DIR OUTPUT_DIR
# Exits 77 (skipped) only when no X server can be started here (in CI, where
# CI=true, that fails instead: tests/support/test_env.sh). Every wait polls.
set -u

binary=${1:?usage}
data_dir=${2:?usage}
out_dir=${3:?usage}
mkdir -p "$out_dir"
rm -f "$out_dir"/*.ppm "$out_dir"/*.png "$out_dir"/*.log "$out_dir"/*.txt
root_w=800
root_h=600

xvfb_pid= app_pid= node_pid=
stop() { end_process "$1"; }
cleanup() { stop "$app_pid"; stop "$node_pid"; stop "$xvfb_pid"; }
trap cleanup EXIT
test_support="$(cd "$(dirname "$0")/../support" && pwd)"
. "$test_support/test_env.sh"
use_scratch_home "$out_dir/scratch" || { echo "FAILED: no scratch home could be made in $out_dir/scratch"; exit 1; }
skip() { skip_test "$@"; }
fail() {
    echo "FAILED: $*"
    for log in program.log node.log node-out.log; do
        [ -f "$out_dir/$log" ] && { echo "--- $log ---"; tail -n 40 "$out_dir/$log"; }
    done
    [ -f "$out_dir/last-screen.txt" ] && { echo "--- the last screen, row 20 ---"; sed -n '20p' "$out_dir/last-screen.txt"; }
    exit 1
}
note() { echo "ok: $*"; }
source "$(dirname "$0")/x_session.sh"

for tool in xdotool import convert python3; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed"
done
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed"
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

# The node: the first connection's spots and a drop in mid-line, then the
# second's, held open.
port_file="$out_dir/port"
rm -f "$port_file"
python3 "$source_dir/tests/spots/cluster_node.py" "$port_file" "$out_dir/node.log" first,second >"$out_dir/node-out.log" 2>&1 &
node_pid=$!
deadline=$((SECONDS + launch_seconds))
until [ -s "$port_file" ]; do
    kill -0 "$node_pid" 2>/dev/null || fail "the cluster node ended before it named its port"
    [ $SECONDS -lt $deadline ] || fail "$(waited_too_long "the cluster node to name its port" "$launch_seconds")"
    sleep 0.1
done
port=$(cat "$port_file")

run_dir="$out_dir/run"
rm -rf "$run_dir"
mkdir -p "$run_dir/config/quorvane"
cp "$data_dir/map.esp" "$data_dir/magdipv2.dat" "$run_dir/"
cp "$source_dir/tests/spots/fixtures/contest.adx" "$run_dir/"
printf 'adif = %s/contest.adx\n' "$run_dir" >"$run_dir/config/quorvane/quorvane.conf"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

start_xvfb || skip "Xvfb could not be started or accepts no clients: $(xvfb_said)"
xdotool mousemove --sync $((root_w - 1)) $((root_h - 1)) || fail "the pointer could not be moved"

(cd "$run_dir" && XDG_CONFIG_HOME="$run_dir/config" SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy \
    exec "$binary" --cluster "127.0.0.1:$port" --call G4TST --exit-text "$out_dir/last-screen.txt") >"$out_dir/program.log" 2>&1 &
app_pid=$!
await_window "$app_pid"
case $? in
1) fail "the program ended before its window appeared" ;;
2) fail "no window named Quorvane appeared within $launch_seconds s" ;;
esac
timeout 60 xdotool windowfocus --sync "$window" || fail "the window could not be given the keyboard focus within 60 s"
measure_window

# The node has sent everything once it logged the program in the second time.
logged_in_again() {
    local logins
    logins=$(grep -c '^login G4TST$' "$out_dir/node.log" 2>/dev/null)
    [ "${logins:-0}" -ge 2 ]
}
wait_for "$launch_seconds" "the second login" logged_in_again || fail "the program did not log in again after the drop"
note "the node logged the program in again after the drop: $(tr '\n' ' ' <"$out_dir/node.log")"

# D until the page lists 15 spots (rows 4 to 18 lit, row 19 dark); any key
# leaves it. The page is up when the menu's cyan frame (rows 23 to 25) is
# gone, and the menu is back when it is there again.
cyan="0 170 170"
menu_frame() {
    cell_rect 25 1 80
    [ "$(count_pixels $rx0 $ry0 $rx1 $ry1 "$cyan")" -gt 0 ]
}
page_up() { ! menu_frame; }
row_lit() {
    cell_rect "$1" 1 80
    [ "$(count_pixels $rx0 $ry0 $rx1 $ry1 nonblack)" -gt 0 ]
}
deadline=$((SECONDS + launch_seconds))
while :; do
    xdotool key d
    wait_for 60 "spot page" page_up || fail "D did not open the spot page within 60 s"
    row_lit 18 && ! row_lit 19 && break
    row_lit 19 && fail "the spot page lists more than 15 spots"
    [ $SECONDS -lt $deadline ] || fail "the spot page did not list 15 spots within $launch_seconds s"
    xdotool key space
    wait_for 60 "the menu again" menu_frame || fail "a key did not leave the spot page within 60 s"
    sleep 1
done
# The page as a picture of its own, kept.
convert "$current" -crop "${box_w}x${box_h}+${box_x}+${box_y}" +repage "$out_dir/spot-page.png" ||
    fail "the spot page could not be cut out of $current"
note "D shows the spot page (kept as spot-page.png)"

# SIGTERM ends the run as Q does (the page gives the map screen back first):
# the exit text is the map screen, its row 20 the spots' status.
kill -TERM "$app_pid"
deadline=$((SECONDS + 60))
while kill -0 "$app_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "SIGTERM did not end the program within 60 s"
    sleep 0.1
done
wait "$app_pid"
status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"

# Six spots of the cluster (three before the drop, three after it, the half
# line not one; three of them aurora) and nine of the log (three aurora).
row20=$(sed -n '20p' "$out_dir/last-screen.txt" | cut -c 31-70)
case "$row20" in
"Spots 15, 6 AU, "*" not read, adif ok, clu") ;;
*) fail "row 20 is not 'Spots 15, 6 AU, N not read, adif ok, clu...': '$row20'" ;;
esac
note "row 20 counts the spots of both sources: $row20"
rm -f "$out_dir"/shot*.ppm
echo "PASSED"
