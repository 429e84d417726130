#!/usr/bin/env bash
# Starts Vantrel as a user would (X server, xcb platform), presses F1 in its
# window and expects the help window "Vantrel Help" of the same process; then
# closes the program through the window manager's close request and expects a
# clean exit.
# Usage: f1_in_program.sh <vantrel> <help_xclose>
set -uo pipefail
program=$1
xclose=$2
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

# Xvfb has no window manager: give the window the keyboard focus ourselves.
xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
xdotool key F1 || fail "cannot press F1"

help=$(timeout 30 xdotool search --sync --onlyvisible --name '^Vantrel Help' | head -n 1)
[ -n "$help" ] || fail "no help window titled 'Vantrel Help' after F1"
[ "$(xdotool getwindowpid "$help")" = "$pid" ] || fail "the help window is not ours"
[ "$help" != "$wid" ] || fail "the help window is the main window"

"$xclose" "$wid" || fail "cannot send the close request"
timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end after the close request"
wait "$pid"
rc=$?
pid=
[ "$rc" = 0 ] || fail "exit code $rc"
echo "PASS: F1 opened help window $help; program closed cleanly"
