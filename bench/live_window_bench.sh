#!/bin/bash
# Live mode (L) in the window, on a virtual X display (Xvfb): during a live
# pick (F1's scatterer, F2's second station, F3's station; the dip table,
# then the exact field) the pointer is moved 60 times a second over the map
# for 5 s. Reports for each:
#   - the CPU the program used meanwhile (ms and % of a core),
#   - how long after the last move it went idle (no backlog: every move that
#     queued up while it drew was taken at once, only the newest one drawn),
#   - whether the frame shown then is the newest position's: the window's
#     picture equals the one after moving away and back to that position.
#
#   bench/live_window_bench.sh QUORVANE_BINARY DATA_DIR
#
# Use a Release build (no sanitizers). Needs Xvfb, xdotool and ImageMagick.
set -u
binary=$(readlink -f "${1:?usage: live_window_bench.sh QUORVANE_BINARY DATA_DIR}")
data_dir=$(readlink -f "${2:?usage: live_window_bench.sh QUORVANE_BINARY DATA_DIR}")
source "$(dirname "$(readlink -f "$0")")/xvfb_common.sh" live "$data_dir"

# Waits until the process used under 1 ms of CPU in 100 ms; prints the ms waited.
wait_idle() {
    local last now_cpu start deadline=$((SECONDS + 60))
    start=$(now_ms)
    last=$(cpu_ns "$1")
    while [ $SECONDS -lt $deadline ]; do
        sleep 0.1
        now_cpu=$(cpu_ns "$1")
        if [ $((now_cpu - last)) -lt 1000000 ]; then
            echo $(( $(now_ms) - start - 100 ))
            return 0
        fi
        last=$now_cpu
    done
    echo "60000+"
}

SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy "$binary" >program.log 2>&1 &
app_pid=$!
window=
until window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1) && [ -n "$window" ]; do sleep 0.1; done
xdotool windowfocus --sync "$window" 2>/dev/null
wait_idle "$app_pid" >/dev/null

# Screen pixel (640 x 350) to a window position: the picture is the largest
# 4:3 box in the window, centred.
eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
if [ $((WIDTH * 3)) -gt $((HEIGHT * 4)) ]; then box_h=$HEIGHT; box_w=$((HEIGHT * 4 / 3)); else box_w=$WIDTH; box_h=$((WIDTH * 3 / 4)); fi
off_x=$(((WIDTH - box_w) / 2)) off_y=$(((HEIGHT - box_h) / 2))
to_window() { echo "$((off_x + ($1 * 2 + 1) * box_w / 1280)) $((off_y + ($2 * 2 + 1) * box_h / 700))"; }
move_to() { xdotool mousemove --window "$window" $(to_window "$1" "$2"); }

xdotool key l
sleep 0.3
moves=300
for round in "table F1" "table F2" "table F3" "exact F1" "exact F2" "exact F3"; do
    set -- $round
    model=$1 analysis=$2
    if [ "$model" = exact ] && [ "$analysis" = F1 ]; then
        xdotool key m  # the field model: WMM2025
        sleep 0.3
    fi
    xdotool key F5
    sleep 0.3
    move_to 400 140
    xdotool key "$analysis"
    sleep 0.3
    if [ "$analysis" = F2 ]; then
        move_to 511 131  # FN31: the first station
        sleep 0.2
        xdotool click 1
    fi
    wait_idle "$app_pid" >/dev/null
    c0=$(cpu_ms "$app_pid"); t0=$(now_ms)
    # One xdotool for all the moves: 60 a second, no process started between them.
    chain=()
    for k in $(seq $moves); do
        x=$((300 + (k * 13) % 220)) y=$((60 + (k * 7) % 140))
        chain+=(mousemove --window "$window" $(to_window "$x" "$y") sleep 0.0166)
    done
    xdotool "${chain[@]}"
    t1=$(now_ms)
    settle=$(wait_idle "$app_pid")
    c1=$(cpu_ms "$app_pid")
    used=$((c1 - c0)); span=$((t1 - t0))
    import -window "$window" last.png
    move_to 250 200; sleep 0.2; wait_idle "$app_pid" >/dev/null
    move_to "$x" "$y"; sleep 0.2; wait_idle "$app_pid" >/dev/null
    import -window "$window" again.png
    differing=$(compare -metric AE last.png again.png null: 2>&1)
    echo "$analysis ($model) live: $moves moves in $span ms, $used ms CPU ($(awk -v u=$used -v s=$span 'BEGIN{printf "%.0f", 100*u/s}') % of a core, $(awk -v u=$used -v m=$moves 'BEGIN{printf "%.1f", u/m}') ms a move); idle $settle ms after the last move; frame shown = newest position's: $([ "$differing" = 0 ] && echo yes || echo "no ($differing pixels differ)")"
    xdotool key Escape
    sleep 0.3
done
xdotool key F10
