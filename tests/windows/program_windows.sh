#!/usr/bin/env bash
# vantrel.exe under Wine as a Windows user meets it, on the X display that
# scripts/test_windows.sh provides:
#   1. the staged program: the window "Vantrel" with its client size, a Copy
#      made with the keyboard into a C:\ folder, F1 opening "Vantrel Help",
#      and a clean close (WM_CLOSE, exit status 0, no window left);
#   2. the installer run silently (/S), the installed program started through
#      its Start-menu entry and closed, the uninstaller removing it all.
#   program_windows.sh <wine> <stage folder> <setup.exe>
set -euo pipefail
wine="$1"; stage="$2"; setup="$3"
: "${DISPLAY:?needs an X display (scripts/test_windows.sh starts one)}"
: "${WINEPREFIX:?needs the Wine prefix of scripts/test_windows.sh}"
drive_c="$WINEPREFIX/drive_c"
src="$drive_c/vantrel-e2e-src"
dest="$drive_c/vantrel-e2e-dest"
installed="$drive_c/Program Files/Vantrel"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vantrel.lnk"
status_file="$(mktemp /tmp/vantrel-e2e-status.XXXXXX)"
program_pid=

fail() { echo "FAIL: $*"; exit 1; }
cleanup() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  "$wine" taskkill /f /im vantrel.exe >/dev/null 2>&1 || true
  wait_for 20 no_window Vantrel || true
  rm -rf "$src" "$dest" "$drive_c/Disk001" "$status_file"
}
trap cleanup EXIT

# Waits up to $1 seconds for a condition, checking it twice a second.
wait_for() {
  local limit=$(($1 * 2)); shift
  for ((i = 0; i < limit; i++)); do
    "$@" && return 0
    sleep 0.5
  done
  "$@"
}
window_of() { xdotool search --name "^$1\$" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_of "$1")" ]; }
no_window() { [ -z "$(window_of "$1")" ]; }
program_ended() { [ -s "$status_file" ]; }
copies_made() { [ "$(find "$dest/Disk001" -type f 2>/dev/null | wc -l)" -eq 3 ]; }

# Starts the program in the background (cwd: its folder, as the Start-menu
# entry does) and waits for its window.
start_program() {
  wait_for 20 no_window Vantrel || fail "a window \"Vantrel\" of an earlier run is still there"
  : > "$status_file"
  ( cd "$1" && "$wine" "${2:-vantrel.exe}" </dev/null >/dev/null 2>&1; echo $? > "$status_file" ) &
  program_pid=$!
  wait_for 90 has_window Vantrel || fail "no window \"Vantrel\" from $1"
}

# Closes it as the window's close button does and checks a clean end.
close_program() {
  "$wine" taskkill /im vantrel.exe >/dev/null 2>&1 || fail "taskkill found no vantrel.exe"
  wait_for 60 program_ended || fail "vantrel.exe did not end after WM_CLOSE"
  [ "$(cat "$status_file")" = 0 ] || fail "vantrel.exe ended with status $(cat "$status_file")"
  wait_for 10 no_window Vantrel || fail "window \"Vantrel\" still there"
  wait_for 10 no_window "Vantrel Help" || fail "help window still there after the end"
  program_pid=
}

# --- 1. The staged program ---
rm -rf "$src" "$dest" "$drive_c/Disk001"
mkdir -p "$src" "$dest"
for name in "Ärger im Büro.mp3" "Ελλάδα.ogg" "track 3.wav"; do
  head -c 3000 /dev/urandom > "$src/$name"
done

start_program "$stage"
geometry="$(xdotool getwindowgeometry "$(window_of Vantrel)" | sed -n 's/.*Geometry: //p')"
[ "$geometry" = 727x439 ] || fail "client size $geometry, not 727x439"
echo "window \"Vantrel\", client size $geometry"

# Clicks at a point of the window's client area (the layout's own pixels).
click_at() { xdotool mousemove --window "$(window_of Vantrel)" "$1" "$2" click 1; }

# The source tree has the focus at start, on the computer node. C: is opened
# in both trees first, so each has listed it by the time a folder name is
# typed into it; typing a name finds that folder. Ctrl+A selects the file
# list; Alt+C is the Copy button.
xdotool key Down Right Tab Tab Down Right shift+Tab shift+Tab
xdotool type --delay 40 vantrel-e2e-src
xdotool key Tab ctrl+a Tab
xdotool type --delay 40 vantrel-e2e-dest
xdotool key alt+c
box_open() { has_window Warnung || has_window Informationen; }
copied_elsewhere() { [ -d "$drive_c/Disk001" ]; }
copied_or_not() { copies_made || box_open || copied_elsewhere; }
wait_for 60 copied_or_not || true
if box_open; then
  # Rarely the source tree has not listed C: yet when the name is typed, and
  # Copy finds nothing picked. Close the box and pick once more, from the
  # destination tree, which has the focus again.
  echo "a box instead of copies: picking the folders once more"
  xdotool key Return
  wait_for 10 eval '! box_open' || fail "the box did not close"
  xdotool key shift+Tab shift+Tab Home Down
  xdotool type --delay 40 vantrel-e2e-src
  xdotool key Tab ctrl+a Tab Home Down
  xdotool type --delay 40 vantrel-e2e-dest
  xdotool key alt+c
  wait_for 60 copied_or_not || true
fi
box_open && fail "a box instead of copies: no files were picked"
copied_elsewhere && fail "copied into C:\\ itself: the destination folder was not picked"
copies_made || fail "no three copies in C:\\vantrel-e2e-dest\\Disk001: $(find "$dest" | tr '\n' ' ')"
click_at 300 282                 # the status field
xdotool key F1
wait_for 30 has_window "Vantrel Help" || fail "F1 opened no window \"Vantrel Help\""
echo "F1: window \"Vantrel Help\""
close_program
echo "closed cleanly, help window gone"

# --- 2. Installer, installed program, uninstaller ---
"$wine" "$setup" /S </dev/null >/dev/null 2>&1 || fail "setup /S failed"
for file in vantrel.exe Vantrel.chm Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
            styles/qwindowsvistastyle.dll libstdc++-6.dll licenses/LGPL-3.txt licenses/README.txt Uninstall.exe; do
  [ -f "$installed/$file" ] || fail "not installed: $file"
done
[ -f "$shortcut" ] || fail "no Start-menu entry"
reg_value() { "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -c "$2" || true; }
[ "$(reg_value 'HKLM\SOFTWARE\Microsoft\Windows\HTML Help' Vantrel.chm)" = 1 ] || fail "help file not registered"
[ "$(reg_value 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' UninstallString)" = 1 ] \
  || fail "no entry in the installed programs"
echo "installed to C:\\Program Files\\Vantrel, with its Start-menu entry and uninstall entry"

# Started through its Start-menu entry, from elsewhere: F1 still finds the help file.
: > "$status_file"
( cd /tmp && "$wine" start /wait /unix "$shortcut" </dev/null >/dev/null 2>&1; echo $? > "$status_file" ) &
program_pid=$!
wait_for 90 has_window Vantrel || fail "the Start-menu entry started no window \"Vantrel\""
click_at 300 282
xdotool key F1
wait_for 30 has_window "Vantrel Help" || fail "F1 in the installed program opened no help window"
close_program
echo "installed program started from the Start menu, F1, closed cleanly"

# The uninstaller runs from a copy of itself and returns at once.
"$wine" "$installed/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "uninstaller /S failed"
gone() { [ ! -e "$installed" ] && [ ! -e "$shortcut" ]; }
wait_for 60 gone || fail "left behind: $(find "$installed" "$shortcut" 2>/dev/null | tr '\n' ' ')"
[ "$(reg_value 'HKLM\SOFTWARE\Microsoft\Windows\HTML Help' Vantrel.chm)" = 0 ] || fail "help file still registered"
[ "$(reg_value 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel' UninstallString)" = 0 ] \
  || fail "still in the installed programs"
echo "uninstalled: folder, Start-menu entry and registry entries gone"
