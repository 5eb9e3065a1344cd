# Sourced by the window tests: a virtual X display of their own and the
# program's window on it.
#
#   source tests/sdl/x_session.sh
#
# start_xvfb       starts Xvfb with a ${root_w}x${root_h} screen, its log in
#                  $out_dir/xvfb.log, and waits until a client gets through;
#                  sets xvfb_pid and exports DISPLAY. False when no server
#                  came up or it accepts no clients.
# await_window PID waits up to 20 s for the program's window (named
#                  Quorvane) and sets window: 0 with the window, 1 when the
#                  process PID ended first, 2 when no window appeared in time.

start_xvfb() {
    # -displayfd: the server takes the first free display number and writes
    # it, so parallel tests never race for a number. -noreset: the probe
    # client's leaving must not reset the server under the program's feet.
    local display_file="$out_dir/display"
    : >"$display_file"
    Xvfb -displayfd 3 -screen 0 "${root_w}x${root_h}x24" -nolisten tcp -noreset \
        3>"$display_file" >"$out_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$display_file" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -s "$display_file" ] || return 1
    DISPLAY=":$(tr -d '[:space:]' <"$display_file")"
    export DISPLAY
    # A client that gets through: the server answers requests.
    for _ in $(seq 100); do
        timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

await_window() {
    window=
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^Quorvane$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.2
    done
    return 2
}

# The tail of the server's log on one line, for a message.
xvfb_said() { tail -n 3 "$out_dir/xvfb.log" | tr '\n' ' '; }
