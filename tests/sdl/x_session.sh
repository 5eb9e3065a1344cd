# Sourced by the window tests: a virtual X display of their own and the
# program's window on it.
#
#   source tests/sdl/x_session.sh
#
# Every start of an outside program (Xvfb, the program's window) is awaited
# by polling for up to $launch_seconds (180 s): a loaded machine may be slow
# to start one, and a wait ends as soon as the program is there.
#
# start_xvfb       starts Xvfb with a ${root_w}x${root_h} screen, its log in
#                  $out_dir/xvfb.log, and waits until a client gets through;
#                  sets xvfb_pid and exports DISPLAY. False (after saying
#                  what it waited for) when no server came up or it accepts
#                  no clients.
# take_shot NAME   a screenshot of the whole root window as
#                  $out_dir/shotNN-NAME.ppm (numbered in turn), in $current.
# wait_for SECONDS NAME TEST...
#                  takes shots until TEST (a command) holds, for up to
#                  SECONDS; fails the test (fail) if $app_pid ended first.
# start_openbox    starts Openbox on it (log in $out_dir/openbox.log) and
#                  waits until it manages the display; sets wm_pid.
# await_window PID waits up to $launch_seconds s for the program's window
#                  (named Quorvane) and sets window: 0 with the window, 1
#                  when the process PID ended first, 2 when no window
#                  appeared in time (every thread's stack is then left in
#                  $out_dir/stacks-no-window.txt where gdb is installed).
# count_pixels X0 Y0 X1 Y1 COLOUR
#                  counts pixels of the screenshot $current (a PPM of the
#                  whole ${root_w}x${root_h} root window).
# measure_window   where the 640 x 350 picture lies on the root window (the
#                  largest 4:3 box in $window, centred): sets win_x, win_y,
#                  win_w, win_h and box_x, box_y, box_w, box_h.
# screen_rect X0 Y0 X1 Y1
#                  a rectangle of screen pixels (exclusive ends) as the root
#                  pixels wholly inside it: sets rx0, ry0, rx1, ry1.
# cell_rect ROW COL1 COL2
#                  the text cells of ROW, columns COL1 to COL2, likewise.
# map_of SHOT PNG  the map's part of a shot as a PNG of its own.
# pixels_apart A B how many pixels of two map cut-outs differ.
# map_settled SECONDS PNG NAME
#                  shots until the map looks the same twice in a row.
# map_changes SECONDS FROM LEAST PNG NAME
#                  a settled map at least LEAST pixels away from FROM.

launch_seconds=180

start_xvfb() {
    # -displayfd: the server takes the first free display number and writes
    # it, so parallel tests never race for a number. -noreset: the probe
    # client's leaving must not reset the server under the program's feet.
    local display_file="$out_dir/display"
    : >"$display_file"
    Xvfb -displayfd 3 -screen 0 "${root_w}x${root_h}x24" -nolisten tcp -noreset \
        3>"$display_file" >"$out_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local deadline=$((SECONDS + launch_seconds))
    while [ ! -s "$display_file" ]; do
        kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb ended before it named its display"; return 1; }
        [ $SECONDS -lt $deadline ] || { echo "waited $launch_seconds s for Xvfb to name its display"; return 1; }
        sleep 0.1
    done
    DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
    export DISPLAY
    # A client that gets through: the server answers requests.
    until timeout 30 xdotool getdisplaygeometry >/dev/null 2>&1; do
        kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb on $DISPLAY ended before a client got through"; return 1; }
        [ $SECONDS -lt $deadline ] || { echo "waited $launch_seconds s for a client to get through to Xvfb on $DISPLAY"; return 1; }
        sleep 0.1
    done
    return 0
}

await_window() {
    window=
    local deadline=$((SECONDS + launch_seconds))
    while :; do
        window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        kill -0 "$1" 2>/dev/null || return 1
        if [ $SECONDS -ge $deadline ]; then
            echo "waited $launch_seconds s for a visible window named Quorvane"
            # Where the program is stuck, for the failure's report.
            stacks_of "$1" "$out_dir/stacks-no-window.txt"
            [ -s "$out_dir/stacks-no-window.txt" ] &&
                grep -E '^(Thread|#[0-9]+ )' "$out_dir/stacks-no-window.txt" | head -n 80
            return 2
        fi
        sleep 0.2
    done
}

# The tail of the server's log on one line, for a message.
xvfb_said() { tail -n 3 "$out_dir/xvfb.log" | tr '\n' ' '; }

# How many root pixels in x0 y0 x1 y1 (exclusive ends) of the current shot
# have the colour "R G B", or are not black for "nonblack".
count_pixels() {
    local x0=$1 y0=$2 x1=$3 y1=$4 colour=$5
    if [ "$x1" -le "$x0" ] || [ "$y1" -le "$y0" ]; then
        echo 0
        return
    fi
    local size header
    size=$(stat -c %s "$current")
    header=$((size - root_w * root_h * 3))
    tail -c +$((header + y0 * root_w * 3 + 1)) "$current" |
        head -c $(((y1 - y0) * root_w * 3)) |
        od -An -v -tu1 -w3 |
        awk -v w="$root_w" -v x0="$x0" -v x1="$x1" -v colour="$colour" '
            BEGIN { split(colour, c, " ") }
            { x = (NR - 1) % w
              if (x < x0 || x >= x1) next
              if (colour == "nonblack") { if ($1 + $2 + $3 > 0) n++ }
              else if ($1 == c[1] && $2 == c[2] && $3 == c[3]) n++ }
            END { print n + 0 }'
}

measure_window() {
    # xwininfo, not xdotool: xdotool counts a reparenting window manager's
    # frame twice; xwininfo's absolute corner is right with and without one.
    local info
    info=$(xwininfo -id "$window" 2>/dev/null)
    win_x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    win_y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    win_w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    win_h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    if [ $((win_w * 3)) -gt $((win_h * 4)) ]; then
        box_h=$win_h
        box_w=$((win_h * 4 / 3))
    else
        box_w=$win_w
        box_h=$((win_w * 3 / 4))
    fi
    box_x=$((win_x + (win_w - box_w) / 2))
    box_y=$((win_y + (win_h - box_h) / 2))
}

screen_rect() {
    rx0=$((box_x + ($1 * box_w + 639) / 640))
    ry0=$((box_y + ($2 * box_h + 349) / 350))
    rx1=$((box_x + $3 * box_w / 640))
    ry1=$((box_y + $4 * box_h / 350))
}

cell_rect() { screen_rect $((8 * ($2 - 1))) $((14 * ($1 - 1))) $((8 * $3)) $((14 * $1)); }

# Starts Openbox on the display, its log in $out_dir/openbox.log, and waits
# until it has named itself on the root window; sets wm_pid. False (after
# saying what it waited for) when it ended or did not come up in time.
start_openbox() {
    openbox >"$out_dir/openbox.log" 2>&1 &
    wm_pid=$!
    local deadline=$((SECONDS + launch_seconds))
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        kill -0 "$wm_pid" 2>/dev/null || { echo "openbox ended at once"; return 1; }
        if [ $SECONDS -ge $deadline ]; then
            echo "waited $launch_seconds s for openbox to come up (_NET_SUPPORTING_WM_CHECK on the root window)"
            return 1
        fi
        sleep 0.1
    done
    return 0
}

shot=0
take_shot() {
    shot=$((shot + 1))
    current="$out_dir/shot$(printf %02d "$shot")-$1.ppm"
    import -window root -depth 8 "ppm:$current" 2>/dev/null || fail "import could not take a screenshot"
}

wait_for() {
    local seconds=$1 name=$2
    shift 2
    local deadline=$((SECONDS + seconds))
    while :; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended early (while waiting for: $name)"
        take_shot "$name"
        "$@" && return 0
        if [ $SECONDS -ge $deadline ]; then
            echo "waited $seconds s for $name ($*)"
            return 1
        fi
        sleep 0.3
    done
}

# The map's part of a shot (screen pixels 20..618 x 14..261) as a PNG of its own.
map_of() {
    screen_rect 20 14 619 262
    convert "$1" -crop "$((rx1 - rx0))x$((ry1 - ry0))+$rx0+$ry0" +repage "$2" 2>/dev/null ||
        fail "the map part of $1 could not be cut out"
}
# How many pixels of two map cut-outs differ.
pixels_apart() {
    compare -metric AE "$1" "$2" null: 2>&1 | sed 's/[^0-9].*//'
}
# Takes shots until the map has looked the same for two shots in a row, at most
# $1 seconds; the settled map is left in $2 (a PNG).
map_settled() {
    local seconds=$1 out=$2 name=$3 previous="" deadline=$((SECONDS + $1))
    while :; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended early (while waiting for: $name)"
        take_shot "$name"
        map_of "$current" "$out_dir/settle-now.png"
        if [ -n "$previous" ] && [ "$(pixels_apart "$previous" "$out_dir/settle-now.png")" = 0 ]; then
            cp "$out_dir/settle-now.png" "$out"
            return 0
        fi
        cp "$out_dir/settle-now.png" "$out_dir/settle-before.png"
        previous="$out_dir/settle-before.png"
        [ $SECONDS -lt $deadline ] || { echo "waited $seconds s for the map to settle ($name)"; return 1; }
        sleep 0.5
    done
}
# Waits up to $1 seconds for a settled map that differs from $2 by at least
# $3 pixels; leaves it in $4.
map_changes() {
    local seconds=$1 from=$2 least=$3 out=$4 name=$5 deadline=$((SECONDS + $1)) apart=0
    while :; do
        map_settled "$seconds" "$out" "$name" || return 1
        apart=$(pixels_apart "$from" "$out")
        [ "$apart" -ge "$least" ] && return 0
        [ $SECONDS -lt $deadline ] || { echo "waited $seconds s for the map to change ($name: $apart pixels apart)"; return 1; }
        sleep 0.5
    done
}
