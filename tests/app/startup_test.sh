#!/usr/bin/env bash
# Starts Vantrel as a user would (X server, xcb platform), finds its window by
# title and checks its size and place, closes it through the window manager's
# close request and expects a clean exit.
# Usage: startup_test.sh <vantrel> <xwindow helper>
set -uo pipefail
program=$1
xwindow=$2
log=$(mktemp)
trap 'rm -f "$log"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null' EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- program output:" >&2
    cat "$log" >&2
    exit 1
}

"$program" >"$log" 2>&1 &
pid=$!

wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vantrel$' | head -n 1)
[ -n "$wid" ] || fail "no visible window titled Vantrel"
[ "$(xdotool getwindowpid "$wid")" = "$pid" ] || fail "the window titled Vantrel is not ours"

eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 727 ] && [ "$HEIGHT" = 439 ] || fail "window is ${WIDTH}x${HEIGHT}, expected 727x439"

read -r screenWidth screenHeight < <(xdotool getdisplaygeometry)
centreX=$(( (screenWidth - WIDTH) / 2 ))
centreY=$(( (screenHeight - HEIGHT) / 2 ))
(( X >= centreX - 1 && X <= centreX + 1 && Y >= centreY - 1 && Y <= centreY + 1 )) \
    || fail "window at $X,$Y, expected it centred at $centreX,$centreY"

hints=$("$xwindow" hints "$wid") || fail "cannot read the window's hints"
# Equal minimum and maximum sizes are what makes the window not resizable.
for expected in MIN=727x439 MAX=727x439 MINIMIZE=1 MAXIMIZE=0 CLOSE=1; do
    grep -qx "$expected" <<<"$hints" || fail "hints lack $expected: $(tr '\n' ' ' <<<"$hints")"
done

"$xwindow" close "$wid" || fail "cannot send the close request"
timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end after the close request"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit code $rc"
echo "PASS: window $wid found, 727x439 at $X,$Y, closed cleanly"
