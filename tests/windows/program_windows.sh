#!/usr/bin/env bash
# vantrel.exe under Wine as a Windows user meets it, on the X display that
# scripts/test_windows.sh provides:
#   1. the staged program on a German Windows: the window "Vantrel" with its
#      client size, a Copy made with the keyboard into a C:\ folder, F1
#      opening the German help, "Vantrel-Hilfe", and a clean end when the main
#      window alone is closed (Alt+F4, exit status 0, no window left); the
#      portable zip unpacked and started from another folder on an English
#      Windows, F1 finding the English help file, "Vantrel Help", beside the
#      program;
#   2. the installer run silently (/S), the installed program started through
#      its Start-menu entry; while it runs, neither the uninstaller nor the
#      installer changes anything; then its window closed with the help
#      window open, and right after it ends the uninstaller removing it
#      all (and the help folders' key the installer made); no .desktop file
#      of Wine's menu builder on the host;
#   3. the installer as a user clicks through it: licence, folder, and the
#      finish page's "Start Vantrel", then uninstalled.
#   program_windows.sh <wine> <stage folder> <setup.exe> <portable.zip> <close_window.exe>
set -euo pipefail
wine="$1"; stage="$2"; setup="$3"; portable="$4"; close_window="$5"
# Wine takes the Windows language from the locale: German, as the window's
# design has it, unless a step asks for English.
export LANG=de_DE.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE
: "${DISPLAY:?needs an X display (scripts/test_windows.sh starts one)}"
: "${WINEPREFIX:?needs the Wine prefix of scripts/test_windows.sh}"
drive_c="$WINEPREFIX/drive_c"
src="$drive_c/vantrel-e2e-src"
dest="$drive_c/vantrel-e2e-dest"
installed="$drive_c/Program Files/Vantrel"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Vantrel.lnk"
status_file="$(mktemp /tmp/vantrel-e2e-status.XXXXXX)"
unpacked="$(mktemp -d /tmp/vantrel-e2e-portable.XXXXXX)"
elsewhere="$(mktemp -d /tmp/vantrel-e2e-elsewhere.XXXXXX)"
program_pid=

fail() { echo "FAIL: $*"; exit 1; }
cleanup() {
  [ -z "$program_pid" ] || kill "$program_pid" 2>/dev/null || true
  "$wine" taskkill /f /im vantrel.exe >/dev/null 2>&1 || true
  wait_for 20 no_window Vantrel || true
  rm -rf "$src" "$dest" "$drive_c/Disk001" "$status_file" "$unpacked" "$elsewhere" "$drive_c/vantrel-e2e-uninstall.bat"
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
# Whether a vantrel.exe of this prefix still runs (Wine names the process
# after the program). The status file alone does not tell: "start" may
# return before the program it started has ended.
program_running() {
  local p
  for p in $(pgrep -x vantrel.exe); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
program_ended() { [ -s "$status_file" ] && ! program_running; }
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

# Closes it and checks a clean end: with WM_CLOSE to each of its windows
# (taskkill), or, given "window", as a user closes the main window alone
# with its close button, the help window still open.
close_program() {
  if [ "${1:-}" = window ]; then
    "$wine" "$close_window" Vantrel >/dev/null 2>&1 || fail "no window \"Vantrel\" to close"
    wait_for 60 program_ended || fail "vantrel.exe did not end after its window was closed (help open)"
  else
    "$wine" taskkill /im vantrel.exe >/dev/null 2>&1 || fail "taskkill found no vantrel.exe"
    wait_for 60 program_ended || fail "vantrel.exe did not end after WM_CLOSE"
  fi
  [ "$(cat "$status_file")" = 0 ] || fail "vantrel.exe ended with status $(cat "$status_file")"
  wait_for 10 no_window Vantrel || fail "window \"Vantrel\" still there"
  wait_for 10 no_window "Vantrel-Hilfe" || fail "help window still there after the end"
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
# list; Alt+K is the Copy button, "Kopieren".
xdotool key Down Right Tab Tab Down Right shift+Tab shift+Tab
xdotool type --delay 40 vantrel-e2e-src
xdotool key Tab ctrl+a Tab
xdotool type --delay 40 vantrel-e2e-dest
xdotool key alt+k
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
  xdotool key alt+k
  wait_for 60 copied_or_not || true
fi
box_open && fail "a box instead of copies: no files were picked"
copied_elsewhere && fail "copied into C:\\ itself: the destination folder was not picked"
copies_made || fail "no three copies in C:\\vantrel-e2e-dest\\Disk001: $(find "$dest" | tr '\n' ' ')"
click_at 300 282                 # the status field
xdotool key F1
wait_for 30 has_window "Vantrel-Hilfe" || fail "F1 opened no window \"Vantrel-Hilfe\""
echo "F1: window \"Vantrel-Hilfe\""
close_program window
echo "main window closed with Alt+F4, help open: ended cleanly, help window gone"

# The portable zip, unpacked and started from another folder (as a file
# manager or a command line may start it): F1 finds the help file beside it.
if [ -n "$portable" ]; then
  (cd "$unpacked" && cmake -E tar xf "$portable")
  [ -f "$unpacked/Vantrel/Vantrel.chm" ] || fail "no Vantrel.chm in $portable"
  [ ! -e "$elsewhere/Vantrel.chm" ] || fail "a help file in the starting folder"
  LANG=en_US.UTF-8 start_program "$elsewhere" "$unpacked/Vantrel/vantrel.exe"
  click_at 300 282
  xdotool key F1
  wait_for 30 has_window "Vantrel Help" || fail "F1 of the portable program started elsewhere opened no help window"
  close_program
  echo "portable program started from another folder: F1 opened \"Vantrel Help\""
fi

# --- 2. Installer, installed program, uninstaller ---
help_key='HKLM\SOFTWARE\Microsoft\Windows\HTML Help'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel'
key_exists() { "$wine" reg query "$1" >/dev/null 2>&1; }
help_key_before=no
key_exists "$help_key" && help_key_before=yes
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
# Entries for this prefix that an earlier run left are not this installer's
# doing: only what is written during this run counts.
menu_marker=$(mktemp)
"$wine" "$setup" /S </dev/null >/dev/null 2>&1 || fail "setup /S failed"
for file in vantrel.exe Vantrel.chm Vantrel_de.chm LICENSE.txt Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll platforms/qwindows.dll \
            styles/qwindowsvistastyle.dll translations/qtbase_de.qm libstdc++-6.dll licenses/LGPL-3.txt \
            licenses/README.txt Uninstall.exe; do
  [ -f "$installed/$file" ] || fail "not installed: $file"
done
[ -f "$shortcut" ] || fail "no Start-menu entry"
reg_value() { "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -c "$2" || true; }
# The data of a value: what follows its name and type.
reg_data() { "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"; }
[ "$(reg_value "$help_key" Vantrel.chm)" = 1 ] || fail "help file not registered"
[ "$(reg_value "$help_key" Vantrel_de.chm)" = 1 ] || fail "German help file not registered"
[ "$(reg_value "$uninstall_key" UninstallString)" = 1 ] || fail "no entry in the installed programs"
[ "$(reg_data "$uninstall_key" Publisher)" = "Vantrel developers" ] || fail "Publisher: $(reg_data "$uninstall_key" Publisher)"
version="$(reg_data "$uninstall_key" DisplayVersion)"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "DisplayVersion: $version"
[ "$(reg_data "$uninstall_key" DisplayIcon)" = 'C:\Program Files\Vantrel\vantrel.exe,0' ] \
  || fail "DisplayIcon: $(reg_data "$uninstall_key" DisplayIcon)"
size_kib=$(( $(reg_data "$uninstall_key" EstimatedSize) ))
installed_kib=$(du -sk "$installed" | cut -f1)
# makensis counts the files it packs; the uninstaller comes on top.
(( size_kib > installed_kib * 8 / 10 && size_kib <= installed_kib )) \
  || fail "EstimatedSize $size_kib KiB for $installed_kib KiB installed"
# Wine's menu builder stays off: the Start-menu entry makes no .desktop file
# for this prefix (other prefixes of the same user are not ours to judge).
menu_entries=$(find "$applications" -type f -newer "$menu_marker" -exec grep -lF -- "$WINEPREFIX\"" {} + 2>/dev/null || true)
rm -f "$menu_marker"
[ -z "$menu_entries" ] || fail "Wine's menu builder wrote $(echo "$menu_entries" | tr '\n' ' ')"
echo "installed to C:\\Program Files\\Vantrel, version $version, with its Start-menu entry and uninstall entry" \
     "(Publisher, DisplayIcon, EstimatedSize $size_kib KiB); no menu entries on the host"

# Started through its Start-menu entry, from elsewhere: F1 still finds the help file.
: > "$status_file"
( cd /tmp && "$wine" start /wait /unix "$shortcut" </dev/null >/dev/null 2>&1; echo $? > "$status_file" ) &
program_pid=$!
wait_for 90 has_window Vantrel || fail "the Start-menu entry started no window \"Vantrel\""
click_at 300 282
xdotool key F1
wait_for 30 has_window "Vantrel-Hilfe" || fail "F1 in the installed program opened no help window"

# While it runs, the uninstaller and the installer refuse, and change
# nothing. The uninstaller runs in place (_?=, so its exit status is its
# own), from a batch file: _?= must stand unquoted at the end of the command
# line, and Wine quotes an argument with blanks.
in_place_uninstall() {
  printf '@"C:\\Program Files\\Vantrel\\Uninstall.exe" /S _?=C:\\Program Files\\Vantrel\r\n@exit /b %%errorlevel%%\r\n' \
    > "$drive_c/vantrel-e2e-uninstall.bat"
  "$wine" cmd /c 'C:\vantrel-e2e-uninstall.bat' </dev/null >/dev/null 2>&1
}
in_place_uninstall && fail "uninstalled while running"
"$wine" "$setup" /S </dev/null >/dev/null 2>&1 && fail "upgraded while running"
for file in vantrel.exe Qt6Core.dll Qt6Widgets.dll Uninstall.exe Vantrel.chm; do
  [ -f "$installed/$file" ] || fail "removed while running: $file"
done
[ "$(reg_value "$uninstall_key" UninstallString)" = 1 ] || fail "uninstall entry gone while running"
[ -f "$shortcut" ] || fail "Start-menu entry gone while running"
has_window Vantrel || fail "the program's window went away"
echo "while it runs: uninstaller and installer refuse, nothing removed"
close_program window
echo "installed program started from the Start menu, F1, its window closed: ended cleanly"

# Right after that end the uninstaller goes ahead. It runs from a copy of
# itself and returns at once.
"$wine" "$installed/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "uninstaller /S failed"
gone() { [ ! -e "$installed" ] && [ ! -e "$shortcut" ]; }
wait_for 60 gone || fail "left behind: $(find "$installed" "$shortcut" 2>/dev/null | tr '\n' ' ')"
[ "$(reg_value "$help_key" Vantrel.chm)" = 0 ] || fail "help file still registered"
[ "$(reg_value "$help_key" Vantrel_de.chm)" = 0 ] || fail "German help file still registered"
if [ $help_key_before = no ]; then
  key_exists "$help_key" && fail "the help folders' key the installer made is still there"
fi
key_exists "$uninstall_key" && fail "still in the installed programs"
echo "uninstalled: folder, Start-menu entry and registry entries gone (help folders' key there before: $help_key_before)"

# --- 3. The installer's pages as a user goes through them ---
# Licence ("I Agree"), folder ("Install"), then the finish page, whose
# "Start Vantrel" is ticked: "Finish" starts the program.
( "$wine" "$setup" </dev/null >/dev/null 2>&1 ) &
setup_title="Vantrel [0-9.]* Setup.*"
wait_for 60 has_window "$setup_title" || fail "no installer window"
grep -q "GNU GENERAL PUBLIC LICENSE" "$stage/LICENSE.txt" || fail "the licence page's text is not the GPL"
# The installer's visible window (NSIS keeps hidden ones of the same title).
setup_visible() { xdotool search --onlyvisible --name "^$setup_title\$" 2>/dev/null | head -1; }
press() {
  wait_for 30 eval '[ -n "$(setup_visible)" ]' || fail "the installer's window went away"
  xdotool windowfocus "$(setup_visible)" 2>/dev/null || true
  xdotool key --clearmodifiers "$1"
}
press alt+a  # I Agree
sleep 1
press alt+i  # Install
installed_now() { [ -f "$installed/Uninstall.exe" ] && [ -f "$installed/vantrel.exe" ]; }
wait_for 120 installed_now || fail "the installer's pages installed nothing"
sleep 2
press alt+f  # Finish
wait_for 90 has_window Vantrel || fail "the finish page started no window \"Vantrel\""
"$wine" taskkill /im vantrel.exe >/dev/null 2>&1 || fail "taskkill found no vantrel.exe"
wait_for 60 no_window Vantrel || fail "the started program did not close"
"$wine" "$installed/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "uninstaller /S failed"
wait_for 60 gone || fail "left behind: $(find "$installed" "$shortcut" 2>/dev/null | tr '\n' ' ')"
echo "installer's pages: licence, folder, finish page started Vantrel; uninstalled"
