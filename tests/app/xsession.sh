# Shared steps of the tests that run the built program as a user would, under
# Xvfb on the xcb platform. Source it, then call start_program first.

log=$(mktemp)
pid=
trap 'rm -f "$log"; [ -n "$pid" ] && kill "$pid" 2>/dev/null' EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- program output:" >&2
    cat "$log" >&2
    exit 1
}

# start_program PROGRAM: starts it in the background, its output in the log.
start_program() {
    "$1" >"$log" 2>&1 &
    pid=$!
}

# find_window TITLE_REGEX: prints the id of the program's visible window whose
# title matches, or fails.
find_window() {
    local wid
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name "$1" | head -n 1)
    [ -n "$wid" ] || fail "no visible window titled $1"
    [ "$(xdotool getwindowpid "$wid")" = "$pid" ] || fail "the window titled $1 is not ours"
    echo "$wid"
}

# close_cleanly XWINDOW WINDOW: sends the window manager's close request and
# expects the program to end with exit code 0.
close_cleanly() {
    "$1" close "$2" || fail "cannot send the close request"
    timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end after the close request"
    local rc=0
    wait "$pid" || rc=$?
    pid=
    [ "$rc" = 0 ] || fail "exit code $rc"
}
