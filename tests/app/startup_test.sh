#!/usr/bin/env bash
# Starts Vantrel as a user would (X server, xcb platform), finds its window by
# title and checks its size and place, presses Copy, answers the warning box,
# closes it through the window manager's close request and expects a clean exit.
# Usage: startup_test.sh <vantrel> <xwindow helper>
set -uo pipefail
xwindow=$2
source "$(dirname "$0")/xsession.sh"

start_program "$1"
wid=$(find_window '^Vantrel$') || exit 1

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

# Copy with the computer node as destination: the job's warning box carries
# its own caption, nothing added to it.
xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
xdotool key alt+c || fail "cannot press Alt+C"
box=$(find_window '^Warnung$') || exit 1
# The search also matches the plain WM_NAME; the title a window manager shows
# is the full one.
[ "$(xdotool getwindowname "$box")" = Warnung ] || fail "warning box titled '$(xdotool getwindowname "$box")'"
xdotool windowfocus --sync "$box" key Return || fail "cannot answer the warning"
timeout 30 bash -c "while xdotool search --onlyvisible --name '^Warnung\$' >/dev/null; do sleep 0.1; done" \
    || fail "the warning box did not close on Enter"

close_cleanly "$xwindow" "$wid"
echo "PASS: window $wid found, 727x439 at $X,$Y, warning box on Copy, closed cleanly"
