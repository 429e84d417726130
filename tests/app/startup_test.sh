#!/usr/bin/env bash
# Starts Vantrel as a user would (X server, xcb platform), finds its window by
# title and checks its size and place, closes it through the window manager's
# close request and expects a clean exit.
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

close_cleanly "$xwindow" "$wid"
echo "PASS: window $wid found, 727x439 at $X,$Y, closed cleanly"
