#!/usr/bin/env bash
# vantrel.exe --help and --version reach the user however the window program
# was started: into a pipe, onto the console of the cmd.exe that started it,
# and, started with no console and no output at all (as from a shortcut),
# in a box that Return closes; the main window never opens. On the X display
# and in the Wine prefix of scripts/test_windows.sh.
#   command_line_windows.sh <wine> <stage folder> <version>
set -uo pipefail
wine="$1"; stage="$2"; version="$3"
: "${DISPLAY:?needs an X display (scripts/test_windows.sh starts one)}"
: "${WINEPREFIX:?needs the Wine prefix of scripts/test_windows.sh}"
fail() { echo "FAIL: $*"; exit 1; }
status_file="$(mktemp /tmp/vantrel-cli-status.XXXXXX)"
box_pid=
cleanup() {
  [ -z "$box_pid" ] || kill "$box_pid" 2>/dev/null || true
  rm -f "$status_file"
}
trap cleanup EXIT
cd "$stage" || fail "no stage folder $stage"

# Output into a pipe: standard output as it is.
first=$("$wine" vantrel.exe --version </dev/null 2>/dev/null | tr -d '\r' | head -n 1)
[ "$first" = "vantrel $version" ] || fail "--version into a pipe: '$first'"
echo "--version into a pipe: $first"

# cmd.exe on a terminal of its own: the usage on its console.
console=$(script -qc "$wine cmd /c vantrel.exe --help" /dev/null </dev/null | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r')
grep -q 'vantrel' <<<"$console" && grep -q 'version' <<<"$console" || fail "--help in cmd.exe showed: $console"
echo "--help in cmd.exe: on its console"

# Started through the shell, without console or output: a box. It waits
# for the user; Return ends the program with 0.
( "$wine" start /wait /unix "$stage/vantrel.exe" --version </dev/null >/dev/null 2>&1; echo $? > "$status_file" ) &
box_pid=$!
box=
for ((i = 0; i < 60; i++)); do
  box=$(xdotool search --onlyvisible --name '^Vantrel$' 2>/dev/null | head -n 1)
  [ -z "$box" ] || break
  sleep 0.5
done
[ -n "$box" ] || fail "--version without a console showed nothing (status: $(cat "$status_file"))"
size=$(xdotool getwindowgeometry "$box" | sed -n 's/.*Geometry: //p')
[ "$size" != 727x439 ] || fail "--version opened the main window"
[ ! -s "$status_file" ] || fail "the program ended before the box was answered"
xdotool windowfocus --sync "$box" key Return || fail "cannot answer the box"
for ((i = 0; i < 40; i++)); do
  [ ! -s "$status_file" ] || break
  sleep 0.5
done
[ "$(cat "$status_file")" = 0 ] || fail "after the box: status '$(cat "$status_file")'"
box_pid=
echo "--version without a console: a box ($size), closed with Return, status 0"
