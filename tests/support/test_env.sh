# Sourced by every test script (sh or bash), with test_support set to this
# folder first:
#
#   test_support=SOURCE_DIR/tests/support
#   . "$test_support/test_env.sh"
#
# use_scratch_home DIR  points HOME and every XDG base folder into DIR
#                       (emptied first): HOME=DIR/home, XDG_CONFIG_HOME,
#                       XDG_CACHE_HOME, XDG_DATA_HOME and XDG_STATE_HOME
#                       under it, XDG_RUNTIME_DIR=DIR/runtime (mode 700), and
#                       the standard system folders in XDG_DATA_DIRS and
#                       XDG_CONFIG_DIRS; DBUS_SESSION_BUS_ADDRESS is unset.
#                       Nothing of the user's reaches the
#                       test and the test writes nothing into the user's
#                       folders (as tests/support/TestHome.h does for the
#                       test executables). The compiler cache (CCACHE_DIR)
#                       stays the user's.
# skip_test REASON      ends the test as skipped (status 77) for REASON; in
#                       CI (CI=true) it fails instead (status 1) unless REASON
#                       is a line of tests/support/ci-accepted-skips.
# waited_too_long WHAT SECONDS
#                       the message of a wait that ran out: what was awaited
#                       and for how long.

use_scratch_home() {
    scratch_root=$1
    # The compiler cache stays where it was (it is no input of the program,
    # and a build in the test would start cold without it).
    if [ -z "${CCACHE_DIR:-}" ] && command -v ccache >/dev/null 2>&1; then
        CCACHE_DIR=$(ccache -k cache_dir 2>/dev/null) && [ -n "$CCACHE_DIR" ] && export CCACHE_DIR || unset CCACHE_DIR
    fi
    rm -rf "$scratch_root"
    mkdir -p "$scratch_root/home" "$scratch_root/runtime" || return 1
    scratch_root=$(cd "$scratch_root" && pwd)
    chmod 700 "$scratch_root/runtime"
    HOME="$scratch_root/home"
    XDG_CONFIG_HOME="$HOME/.config"
    XDG_CACHE_HOME="$HOME/.cache"
    XDG_DATA_HOME="$HOME/.local/share"
    XDG_STATE_HOME="$HOME/.local/state"
    XDG_RUNTIME_DIR="$scratch_root/runtime"
    XDG_DATA_DIRS=/usr/local/share:/usr/share
    XDG_CONFIG_DIRS=/etc/xdg
    export HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_RUNTIME_DIR \
        XDG_DATA_DIRS XDG_CONFIG_DIRS
    # The user's session bus is theirs too (SDL and the desktop notices would
    # talk to it): a test that wants one starts its own.
    unset DBUS_SESSION_BUS_ADDRESS
}

# Whether CI accepts a skip for the reason $1.
ci_accepts_skip() {
    [ -f "${test_support:?test_support names tests/support}/ci-accepted-skips" ] || return 1
    grep -v '^#' "$test_support/ci-accepted-skips" | grep -qxF -- "$1"
}

skip_test() {
    if [ "${CI:-}" = true ] && ! ci_accepts_skip "$*"; then
        echo "FAILED: this test would be skipped: $*"
        echo "(in CI a skip fails unless its reason is a line of tests/support/ci-accepted-skips)"
        exit 1
    fi
    echo "SKIPPED: $*"
    exit 77
}

waited_too_long() { echo "waited $2 s for $1"; }

# end_process PID       ends a process the test started: SIGTERM, then
#                       SIGKILL if it is still there 30 s later (a program
#                       that hangs must not hold the test until ctest's
#                       limit); reaps it. Nothing when PID is empty or gone.
end_process() {
    [ -n "${1:-}" ] && kill -0 "$1" 2>/dev/null || return 0
    kill "$1" 2>/dev/null
    local tries=0
    while kill -0 "$1" 2>/dev/null && [ $tries -lt 300 ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    kill -0 "$1" 2>/dev/null && { echo "process $1 outlived SIGTERM by 30 s: killed"; kill -KILL "$1" 2>/dev/null; }
    wait "$1" 2>/dev/null
    return 0
}

# stacks_of PID FILE    every thread's stack of a running process, written to
#                       FILE by gdb where it is installed (for a test that
#                       found the process stuck). Nothing without gdb.
stacks_of() {
    command -v gdb >/dev/null 2>&1 || return 0
    timeout 120 gdb -p "$1" -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' >"$2" 2>&1 || true
}
