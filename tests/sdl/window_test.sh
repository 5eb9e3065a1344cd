#!/bin/bash
# End-to-end test of the window front end on a virtual X display.
#
#   window_test.sh QUORVANE_BINARY DATA_DIR [OUTPUT_DIR]
#
# Starts Xvfb, waits until a client gets through to it, runs the program in
# OUTPUT_DIR/run on copies of the data files from DATA_DIR (map.esp,
# magdipv2.dat), and drives it with xdotool like a user: the screenshots taken
# with ImageMagick's import are then read pixel by pixel. A program that gives
# up on the display and falls back to its headless demo is started once more
# on a fresh server, and both runs' output is shown. What is checked:
#   - the main menu is shown in the window's 4:3 picture (the cyan frame of
#     colour 3 in text rows 23 to 25);
#   - K at the menu prints "kybd" at text row 20, column 76, in light grey,
#     and K again blanks it; both in a window of 4:3 size and after the
#     window is made wider, where the picture is letterboxed between black bars;
#   - in keyboard mode F7's typed entry shows a blinking text cursor where
#     the next character goes;
#   - at the menu the read-out on row 1 follows the pointer over the map;
#   - F7 in mouse mode shows the live position readout on text row 1 and a
#     click puts the white marker exactly at the screen pixel under the pointer;
#   - after F1, Ctrl+S saves the captioned picture named by F1's square;
#   - F10 ends the program with exit status 0 within a few seconds;
#   - in a second run, Q after F3 has drawn asks before ending: the program
#     stays after Q and after N, and ends with status 0 after Q and Y.
# Exits 77 (skipped) only when no X server can be started here (in CI, where
# CI=true, that fails instead: tests/support/test_env.sh); screenshots
# and the program's output are left in OUTPUT_DIR for a look after a failure.
set -u

binary=${1:?usage: window_test.sh QUORVANE_BINARY DATA_DIR [OUTPUT_DIR]}
data_dir=${2:?usage: window_test.sh QUORVANE_BINARY DATA_DIR [OUTPUT_DIR]}
out_dir=${3:-$(mktemp -d "${TMPDIR:-/tmp}/quorvane-window.XXXXXX")}
mkdir -p "$out_dir"
rm -f "$out_dir"/*.ppm "$out_dir"/*.png "$out_dir"/*.log

# The virtual screen; a 24-bit visual keeps the palette's colours exact.
root_w=1024
root_h=768

xvfb_pid=
app_pid=
cleanup() {
    end_process "$app_pid"
    end_process "$xvfb_pid"
}
trap cleanup EXIT

# use_scratch_home, skip_test (a failure in CI)
test_support="$(cd "$(dirname "$0")/../support" && pwd)"
. "$test_support/test_env.sh"
skip() { skip_test "$@"; }
fail() {
    echo "FAILED: $*"
    if [ -f "$out_dir/program-first.log" ]; then
        echo "--- program output, first try ---"
        cat "$out_dir/program-first.log"
    fi
    if [ -f "$out_dir/program.log" ]; then
        echo "--- program output ---"
        cat "$out_dir/program.log"
    fi
    echo "screenshots and output are in $out_dir"
    exit 1
}
note() { echo "ok: $*"; }
# start_xvfb, await_window, xvfb_said, count_pixels, measure_window, screen_rect, cell_rect
source "$(dirname "$0")/x_session.sh"

for tool in xdotool import; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (Debian packages xdotool and imagemagick)"
done
[ -x "$binary" ] || fail "no program at $binary"
binary=$(cd "$(dirname "$binary")" && pwd)/$(basename "$binary")
for f in map.esp magdipv2.dat; do
    [ -f "$data_dir/$f" ] || fail "$data_dir/$f is missing: the program would stop at start-up"
done

# --- The X server and the program --------------------------------------------
command -v Xvfb >/dev/null 2>&1 || skip "Xvfb is not installed, so no X display can be started"

# The program runs in a folder of its own with copies of its data files, so
# that nothing it writes (the demo picture of a headless fallback) lands in
# the source tree.
run_dir="$out_dir/run"
rm -rf "$run_dir"
mkdir -p "$run_dir"
cp "$data_dir/map.esp" "$data_dir/magdipv2.dat" "$run_dir/" || fail "the data files could not be copied to $run_dir"
[ -f "$data_dir/demo.qvs" ] && cp "$data_dir/demo.qvs" "$run_dir/"
[ -f "$data_dir/world.atlas" ] && cp "$data_dir/world.atlas" "$run_dir/"
# HOME and the XDG folders (the private runtime folder that libraries look
# for among them) in a folder of the test's own, empty at the start: nothing
# of the user's (a quorvane.conf, remembered settings, a cache) is read or
# written, and the first run starts with the defaults.
use_scratch_home "$out_dir/scratch" || fail "no scratch home could be made in $out_dir/scratch"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# Starts the program and waits for its window (sets app_pid and window).
# Returns 0 with the window, 1 when the program ended first, 2 when no window
# appeared in time.
start_program() {
    (
        cd "$run_dir" || exit 99
        SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy exec "$binary"
    ) >"$out_dir/program.log" 2>&1 &
    app_pid=$!
    await_window "$app_pid"
}

start_xvfb || skip "Xvfb could not be started: $(xvfb_said)"
echo "virtual display $DISPLAY"
start_program
started=$?
if [ "$started" -eq 1 ]; then
    # The program gave up on the display (it fell back to the headless demo)
    # although a client had just got through: once more on a fresh server,
    # with both runs' output shown.
    wait "$app_pid" 2>/dev/null
    app_pid=
    echo "the program ended before its window appeared; its output:"
    sed 's/^/    /' "$out_dir/program.log"
    echo "the server's output:"
    sed 's/^/    /' "$out_dir/xvfb.log"
    mv "$out_dir/program.log" "$out_dir/program-first.log"
    mv "$out_dir/xvfb.log" "$out_dir/xvfb-first.log"
    cleanup
    xvfb_pid=
    start_xvfb || fail "a second Xvfb could not be started: $(xvfb_said)"
    echo "second try on virtual display $DISPLAY"
    start_program
    started=$?
fi
[ "$started" -eq 1 ] && fail "the program ended before its window appeared"
[ "$started" -eq 2 ] && fail "no window named Quorvane appeared within $launch_seconds s"
timeout 60 xdotool windowfocus --sync "$window" || fail "the window could not be given the keyboard focus within 60 s"

# Last counts, quoted in the failure messages.
frame=- kybd=- readout=- left_bar=- right_bar=- white_before=- white_after=-

cyan="0 170 170"
grey="170 170 170"
white="255 255 255"

menu_frame_shown() {
    # Text rows 23 to 25 hold the menu in its frame of colour 3.
    screen_rect 0 300 640 350
    frame=$(count_pixels $rx0 $ry0 $rx1 $ry1 "$cyan")
    [ "$frame" -ge 1000 ]
}
kybd_shown() {
    cell_rect 20 76 79
    kybd=$(count_pixels $rx0 $ry0 $rx1 $ry1 "$grey")
    [ "$kybd" -ge 20 ]
}
kybd_blank() {
    cell_rect 20 76 79
    kybd=$(count_pixels $rx0 $ry0 $rx1 $ry1 nonblack)
    [ "$kybd" -eq 0 ]
}
readout_shown() {
    cell_rect 1 1 13
    readout=$(count_pixels $rx0 $ry0 $rx1 $ry1 "$grey")
    [ "$readout" -ge 20 ]
}
readout_blank() {
    cell_rect 1 1 13
    readout=$(count_pixels $rx0 $ry0 $rx1 $ry1 nonblack)
    [ "$readout" -eq 0 ]
}

# --- The menu, and K at 4:3 ------------------------------------------------------
measure_window
echo "window ${win_w}x${win_h} at $win_x,$win_y; picture ${box_w}x${box_h} at $box_x,$box_y"
wait_for 60 menu menu_frame_shown || fail "the menu's cyan frame did not appear within 60 s (frame pixels: $frame)"
note "menu shown ($frame frame pixels)"
kybd_blank || fail "'kybd' is shown before K was pressed ($kybd pixels in its cells)"

xdotool key k
wait_for 60 kybd-on kybd_shown || fail "K did not show 'kybd' at row 20, column 76 ($kybd grey pixels)"
note "K shows 'kybd' ($kybd grey pixels)"

# --- A wider window: the picture stays 4:3 between black bars ---------------------
xdotool windowsize "$window" 1000 600
for _ in $(seq 600); do
    measure_window
    [ "$win_w" -eq 1000 ] && [ "$win_h" -eq 600 ] && break
    sleep 0.1
done
if [ "$win_w" -ne 1000 ] || [ "$win_h" -ne 600 ]; then
    fail "the window could not be resized to 1000 x 600 (waited 60 s; it is ${win_w}x${win_h})"
fi
echo "window ${win_w}x${win_h}; picture ${box_w}x${box_h} at $box_x,$box_y"
bars_black() {
    left_bar=$(count_pixels "$win_x" "$win_y" "$box_x" $((win_y + win_h)) nonblack)
    right_bar=$(count_pixels $((box_x + box_w)) "$win_y" $((win_x + win_w)) $((win_y + win_h)) nonblack)
    [ "$left_bar" -eq 0 ] && [ "$right_bar" -eq 0 ]
}
letterboxed() {
    local ok=0
    menu_frame_shown || ok=1
    kybd_shown || ok=1
    bars_black || ok=1
    return $ok
}
wait_for 60 letterboxed letterboxed ||
    fail "after the resize the picture is not a 4:3 box between black bars (frame $frame, kybd $kybd, bars $left_bar/$right_bar)"
note "picture letterboxed at 4:3 after the resize"

xdotool key k
wait_for 60 kybd-off kybd_blank || fail "K again did not blank 'kybd' ($kybd pixels left)"
note "K again blanks 'kybd'"

# --- Typed entry: the window's blinking text cursor ---------------------------------
# Keyboard mode, F7: "Enter Grid Square: ? " on row 20, the cursor under
# column 22 (its two bottom pixel rows), on and off in turn.
cursor_count() {
    screen_rect 168 $((14 * 19 + 12)) 176 $((14 * 20))
    cursor=$(count_pixels $rx0 $ry0 $rx1 $ry1 "$1")
}
cursor_on() { cursor_count "$grey"; [ "$cursor" -ge 4 ]; }
cursor_off() { cursor_count nonblack; [ "$cursor" -eq 0 ]; }
cursor=-
xdotool key k
wait_for 60 kybd-again kybd_shown || fail "K did not show 'kybd' again ($kybd grey pixels)"
xdotool key F7
wait_for 60 cursor-on cursor_on || fail "no text cursor under column 22 of the typed entry ($cursor grey pixels)"
wait_for 60 cursor-off cursor_off || fail "the text cursor did not blink off ($cursor pixels left)"
note "typed entry shows a blinking text cursor"
# An empty reply cancels the entry; K goes back to the mouse.
xdotool key Return
xdotool key k
wait_for 60 kybd-off-again kybd_blank || fail "K did not blank 'kybd' after the typed entry ($kybd pixels left)"

# --- F7 with the mouse: readout and a marker where the click was -------------------
# At the menu the read-out follows the pointer over the map.
xdotool mousemove --window "$window" $((box_x - win_x + box_w / 2)) $((box_y - win_y + box_h / 3))
wait_for 60 menu-readout readout_shown || fail "the pointer over the map at the menu showed no read-out on row 1 ($readout pixels)"
note "the read-out follows the pointer over the map at the menu"
xdotool key F7
# A point inside the map (pixel rows 14 to 262, columns 20 to 619).
target_x=320
target_y=140
# The middle of that screen pixel, in window coordinates.
move_x=$((box_x - win_x + ((2 * target_x + 1) * box_w) / 1280))
move_y=$((box_y - win_y + ((2 * target_y + 1) * box_h) / 700))
screen_rect $((target_x - 1)) $((target_y - 1)) $((target_x + 2)) $((target_y + 2))
take_shot before-click
white_before=$(count_pixels $rx0 $ry0 $rx1 $ry1 "$white")
xdotool mousemove --window "$window" $((move_x - 40)) $((move_y - 20))
wait_for 60 readout readout_shown || fail "F7 with the mouse showed no position readout on row 1 ($readout pixels)"
note "F7 shows the mouse readout on row 1"
xdotool mousemove --sync --window "$window" "$move_x" "$move_y"
xdotool click 1
# Out of the way, so that the pointer's own picture cannot be mistaken for the marker.
xdotool mousemove 0 0
marker_drawn() {
    screen_rect $((target_x - 1)) $((target_y - 1)) $((target_x + 2)) $((target_y + 2))
    white_after=$(count_pixels $rx0 $ry0 $rx1 $ry1 "$white")
    [ "$white_after" -gt "$white_before" ]
}
wait_for 60 marker marker_drawn ||
    fail "the click at screen pixel $target_x,$target_y left no white marker there (white pixels $white_before -> $white_after)"
note "the click marks screen pixel $target_x,$target_y"

# --- Ctrl+S saves the captioned picture of what is drawn ------------------------------
# F1 around the clicked point draws its loci; Ctrl+S (pressed again until the
# menu has taken it) writes a PNG named by the scatterer's square, and nothing
# else (a second press taken in time gives a second name, never an overwrite).
touch "$out_dir/before-ctrl-s"
# The click only once F1 asks for it: a click the program has not looked at
# within a quarter of a second is forgotten (it must not pick a point later),
# and a loaded machine may take longer than that to show the question.
f1_prompt=-
f1_prompt_shown() {
    cell_rect 20 1 28
    f1_prompt=$(count_pixels $rx0 $ry0 $rx1 $ry1 "$grey")
    [ "$f1_prompt" -ge 100 ]
}
xdotool key F1
wait_for 60 f1-prompt f1_prompt_shown ||
    fail "F1 showed no 'Click on scatterer location.' on row 20 within 60 s ($f1_prompt grey pixels)"
xdotool mousemove --sync --window "$window" "$move_x" "$move_y"
xdotool click 1
xdotool mousemove 0 0
saved=
for _ in $(seq 90); do
    sleep 1
    saved=$(find "$run_dir" -maxdepth 1 -name '*.png' | sort | head -n 1)
    [ -n "$saved" ] && [ -s "$saved" ] && break
    saved=
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended early (while waiting for Ctrl+S)"
    xdotool key ctrl+s
done
take_shot ctrl-s
[ -n "$saved" ] || fail "Ctrl+S after F1 wrote no picture in $run_dir within 90 s"
name=$(basename "$saved")
[[ "$name" =~ ^[A-R]{2}[0-9]{2}[A-X]{2}loci\.png$ ]] || fail "Ctrl+S after F1 wrote $name, not SQUAREloci.png"
[ "$(head -c 8 "$saved" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$name is no PNG"
others=$(find "$run_dir" -maxdepth 1 -type f -newer "$out_dir/before-ctrl-s" ! -name "${name%.png}*.png" | tr '\n' ' ')
[ -z "$others" ] || fail "Ctrl+S wrote more than its picture: $others"
note "Ctrl+S saves the captioned picture $name"

# --- The wheel zooms at the menu: the map is made again from the atlas -----------------
map_grey() {
    screen_rect 20 14 619 262
    land=$(count_pixels $rx0 $ry0 $rx1 $ry1 "$grey")
}
map_grey
land_before=$land
xdotool mousemove --sync --window "$window" "$move_x" "$move_y"
xdotool click 4
zoomed_in() { map_grey; [ "$land" -ne "$land_before" ]; }
wait_for 60 wheel-zoom zoomed_in || fail "the wheel did not zoom the map (land pixels $land_before -> $land)"
note "the wheel zooms the map (land pixels $land_before -> $land)"
xdotool mousemove 0 0

# --- F10 ends the program --------------------------------------------------------------
xdotool key F10
for _ in $(seq 600); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    take_shot still-running
    fail "F10 at the menu did not end the program within 60 s"
fi
wait "$app_pid"
status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status after F10"
note "F10 ends the program with status 0"
state_file="$XDG_STATE_HOME/quorvane/state"
grep -qx 'window = 1000 600' "$state_file" 2>/dev/null ||
    fail "the window's size was not remembered in $state_file: $(cat "$state_file" 2>&1 | tr '\n' '|')"
note "the window's size is remembered ($state_file)"

# --- Q over a drawing F6 has not saved asks first ---------------------------------------
start_program || fail "the program did not start a second time (no window within $launch_seconds s, or it ended: see its output)"
timeout 60 xdotool windowfocus --sync "$window" || fail "the second window could not be given the keyboard focus within 60 s"
measure_window
[ "$win_w" -eq 1000 ] && [ "$win_h" -eq 600 ] ||
    fail "the second window opened ${win_w}x${win_h}, not at the remembered 1000x600"
note "the second window opens at the remembered size"
wait_for 60 menu-again menu_frame_shown || fail "the second window showed no menu within 60 s (frame pixels: $frame)"
xdotool key k
wait_for 60 kybd-second kybd_shown || fail "K in the second window did not show 'kybd' within 60 s ($kybd grey pixels)"
xdotool key F3
xdotool type FN31PR
xdotool key Return
# F3 draws its working area and comes back to the menu: the screen no longer
# changes and the menu is shown.
settled_for=-
screen_settled() {
    local seconds=$1 name=$2 deadline=$((SECONDS + $1)) previous= since=
    while :; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended early (while waiting for: $name)"
        take_shot "$name"
        if [ -n "$previous" ] && cmp -s "$previous" "$current" && menu_frame_shown; then
            [ -n "$since" ] || since=$SECONDS
            settled_for=$((SECONDS - since))
            [ "$settled_for" -ge 3 ] && return 0
        else
            since= settled_for=0
        fi
        [ -n "$previous" ] && rm -f "$previous"
        previous=$current
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.5
    done
}
screen_settled 180 f3-drawn ||
    fail "F3 did not finish: the screen did not settle with the menu shown within 180 s (frame pixels $frame, unchanged for $settled_for s)"
note "F3 has drawn FN31PR's working area"
# The question is printed on text row 20 in light grey.
question=-
question_base=-
question_grey() {
    cell_rect 20 1 60
    question=$(count_pixels $rx0 $ry0 $rx1 $ry1 "$grey")
}
take_shot before-question
question_grey
question_base=$question
question_shown() { question_grey; [ "$question" -ge $((question_base + 200)) ]; }
question_gone() { question_grey; [ "$question" -le $((question_base + 100)) ]; }
xdotool key q
wait_for 60 question question_shown ||
    fail "Q over an unsaved drawing showed no question on row 20 within 60 s (grey pixels $question_base -> $question)"
note "Q asks before ending ($question_base -> $question grey pixels on row 20)"
xdotool key n
wait_for 60 question-answered question_gone ||
    fail "N to the question did not take the question away within 60 s (grey pixels on row 20: $question)"
kill -0 "$app_pid" 2>/dev/null || { app_pid=; fail "N to the question ended the program"; }
xdotool key q
wait_for 60 question-again question_shown ||
    fail "Q again showed no question on row 20 within 60 s (grey pixels $question_base -> $question)"
xdotool key y
for _ in $(seq 600); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    take_shot still-asking
    fail "Y to the question did not end the program within 60 s"
fi
wait "$app_pid"
status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status after Q, Y"
note "Q over an unsaved drawing asks; N stays, Y ends with status 0"

# The raw screenshots are large: kept only when something failed.
rm -f "$out_dir"/shot*.ppm
echo "PASSED"
