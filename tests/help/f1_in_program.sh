#!/usr/bin/env bash
# Starts Vantrel as a user would (X server, xcb platform), presses F1 in its
# window and expects the help window "Vantrel Help" of the same process; then
# closes the program through the window manager's close request and expects a
# clean exit.
# Usage: f1_in_program.sh <vantrel> <xwindow helper>
set -uo pipefail
xwindow=$2
source "$(dirname "$0")/../app/xsession.sh"

start_program "$1"
wid=$(find_window '^Vantrel$') || exit 1

# Xvfb has no window manager: give the window the keyboard focus ourselves.
xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
xdotool key F1 || fail "cannot press F1"

help=$(find_window '^Vantrel Help') || exit 1
[ "$help" != "$wid" ] || fail "the help window is the main window"

close_cleanly "$xwindow" "$wid"
echo "PASS: F1 opened help window $help; program closed cleanly"
