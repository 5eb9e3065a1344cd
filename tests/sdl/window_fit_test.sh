#!/bin/bash
# The window's first size on a small screen with a window manager that
# decorates it, end to end on a virtual X display.
#
#   window_fit_test.sh QUORVANE_BINARY DATA_DIR [OUTPUT_DIR]
#
# Starts Xvfb with a 1024 x 600 screen (a netbook's) and Openbox on it, runs
# the program in OUTPUT_DIR/run on copies of the data files, and checks:
#   - the first window (nothing remembered) lies wholly on the screen with
#     its frame and title bar (_NET_FRAME_EXTENTS), its own pixels exactly 4:3;
#   - the menu in its cyan frame, down to the picture's bottom text row, is
#     seen on the screen (ImageMagick's import of the root window);
#   - a remembered size larger than the screen (1600 x 1000) is cut so that
#     the framed window fits again, and the menu is seen there too.
# Exits 77 (skipped) only when no X server can be started here; screenshots
# and the program's output are left in OUTPUT_DIR after a failure.
set -u

binary=${1:?usage: window_fit_test.sh QUORVANE_BINARY DATA_DIR [OUTPUT_DIR]}
data_dir=${2:?usage: window_fit_test.sh QUORVANE_BINARY DATA_DIR [OUTPUT_DIR]}
out_dir=${3:-$(mktemp -d "${TMPDIR:-/tmp}/quorvane-window-fit.XXXXXX")}
mkdir -p "$out_dir"
rm -f "$out_dir"/*.ppm "$out_dir"/*.log

root_w=1024
root_h=600

xvfb_pid= wm_pid= app_pid=
stop() {
    end_process "$1"
}
cleanup() { stop "$app_pid"; stop "$wm_pid"; stop "$xvfb_pid"; }
trap cleanup EXIT

# use_scratch_home, skip_test (a failure in CI)
test_support="$(cd "$(dirname "$0")/../support" && pwd)"
. "$test_support/test_env.sh"
skip() { skip_test "$@"; }
fail() {
    echo "FAILED: $*"
    for log in program.log openbox.log; do
        [ -s "$out_dir/$log" ] && { echo "--- $log ---"; cat "$out_dir/$log"; }
    done
    echo "screenshots and output are in $out_dir"
    exit 1
}
note() { echo "ok: $*"; }
# start_xvfb, await_window, xvfb_said, count_pixels
source "$(dirname "$0")/x_session.sh"

for tool in xdotool import xprop xwininfo; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (Debian packages xdotool, imagemagick, x11-utils)"
done
command -v openbox >/dev/null 2>&1 || fail "openbox is not installed (Debian package openbox)"
[ -x "$binary" ] || fail "no program at $binary"
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed, so no X display can be started"

run_dir="$out_dir/run"
rm -rf "$run_dir"
mkdir -p "$run_dir"
cp "$data_dir/map.esp" "$data_dir/magdipv2.dat" "$run_dir/" || fail "the data files could not be copied to $run_dir"
# HOME and the XDG folders of the test's own, empty at the start: no
# remembered settings at first, and Openbox's defaults, never the user's.
use_scratch_home "$out_dir/scratch" || fail "no scratch home could be made in $out_dir/scratch"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# --- The X server and the window manager --------------------------------------
start_xvfb || skip "Xvfb could not be started or accepts no clients: $(xvfb_said)"
echo "virtual display $DISPLAY, ${root_w}x${root_h}"

start_openbox || fail "openbox did not come up"
note "openbox manages the display"

# --- Reading the screen -------------------------------------------------------------

# Starts the program and waits for its window, its frame and a size that no
# longer changes (sets app_pid, window, win_* and frame_*).
start_and_measure() {
    (cd "$run_dir" && SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy exec "$binary") >"$out_dir/program.log" 2>&1 &
    app_pid=$!
    await_window "$app_pid"
    case $? in
    1) fail "the program ended before its window appeared" ;;
    2) fail "no window named Quorvane appeared within $launch_seconds s" ;;
    esac
    # Polled until openbox has framed it and it has kept its place and size
    # for one look (60 s at most).
    local last= now extents info X Y WIDTH HEIGHT
    for _ in $(seq 300); do
        sleep 0.2
        extents=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ' ')
        # xwininfo, not xdotool: xdotool counts the frame's offset twice in a reparenting window manager.
        info=$(xwininfo -id "$window" 2>/dev/null)
        X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
        Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
        WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
        HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
        now="$X $Y $WIDTH $HEIGHT $extents"
        [ -n "$extents" ] && [ "$now" = "$last" ] && break
        last=$now
    done
    [ -n "$extents" ] || fail "openbox put no frame around the window (_NET_FRAME_EXTENTS unset after 60 s)"
    IFS=, read -r frame_left frame_right frame_top frame_bottom <<<"$extents"
    win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
    echo "window ${win_w}x${win_h} at $win_x,$win_y; frame left $frame_left, right $frame_right, top $frame_top, bottom $frame_bottom"
}

# The framed window lies on the screen.
check_on_screen() {
    [ "$frame_top" -gt 0 ] || fail "the window has no title bar: the test needs a decorating window manager"
    local left=$((win_x - frame_left)) top=$((win_y - frame_top))
    local right=$((win_x + win_w + frame_right)) bottom=$((win_y + win_h + frame_bottom))
    [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ "$right" -le "$root_w" ] && [ "$bottom" -le "$root_h" ] ||
        fail "$1: the framed window ($left,$top to $right,$bottom) sticks out of the ${root_w}x${root_h} screen"
    note "$1: the window with its title bar lies on the screen ($left,$top to $right,$bottom)"
}

# The menu's cyan frame (colour 3) in the bottom text row of the 4:3 picture
# is on the screen: the picture's rows 336 to 349, at the window's bottom.
menu_seen() {
    local box_w box_h box_x box_y y0 y1
    if [ $((win_w * 3)) -gt $((win_h * 4)) ]; then box_h=$win_h box_w=$((win_h * 4 / 3)); else box_w=$win_w box_h=$((win_w * 3 / 4)); fi
    box_x=$((win_x + (win_w - box_w) / 2)) box_y=$((win_y + (win_h - box_h) / 2))
    y0=$((box_y + 336 * box_h / 350)) y1=$((box_y + box_h))
    [ "$y1" -le "$root_h" ] || { bottom_cyan=0; return 1; }
    bottom_cyan=$(count_pixels "$box_x" "$y0" $((box_x + box_w)) "$y1" "0 170 170")
    [ "$bottom_cyan" -ge 200 ]
}
check_menu() {
    bottom_cyan=-
    for _ in $(seq 200); do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended early (while waiting for the menu's bottom row)"
        take_shot "$1"
        menu_seen && break
        sleep 0.3
    done
    menu_seen || fail "$1: the menu's bottom text row is not seen on the screen ($bottom_cyan cyan pixels; waited 60 s for 200)"
    note "$1: the menu's bottom row is seen ($bottom_cyan cyan pixels in text row 25)"
}

end_program() {
    timeout 60 xdotool windowfocus --sync "$window" >/dev/null 2>&1
    xdotool key F10
    for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    stop "$app_pid"
    app_pid=
}

# --- The first window -------------------------------------------------------------------
start_and_measure
[ $((win_w * 3)) -eq $((win_h * 4)) ] || fail "the first window is ${win_w}x${win_h}, not 4:3"
check_on_screen "first window"
check_menu first-window
end_program

# --- A remembered size larger than the screen ----------------------------------------------
mkdir -p "$XDG_STATE_HOME/quorvane"
printf 'window = 1600 1000\n' >"$XDG_STATE_HOME/quorvane/state"
start_and_measure
check_on_screen "remembered 1600 x 1000"
check_menu remembered
end_program

rm -f "$out_dir"/shot*.ppm
echo "PASSED"
