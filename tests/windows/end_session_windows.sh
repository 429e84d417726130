#!/usr/bin/env bash
# vantrel.exe under Wine when the session ends (log-off, shutdown) during a
# Copy run, on the X display that scripts/test_windows.sh provides. The run
# copies onto an exFAT image (exfat-fuse, held still with SIGSTOP as the
# first copy begins, as tests/app/held_medium.sh does) reached through a C:\
# folder. `wineboot --end-session` sends WM_QUERYENDSESSION and WM_ENDSESSION
# to the program's windows and, as Windows does, ends the process at once
# once WM_ENDSESSION has returned. So the run has to be stopped before that
# returns: while the medium is held the end of the session must still be
# waiting; once the medium goes on, the program ends with every copy on the
# medium complete, nothing half-written and no empty folder left.
#   end_session_windows.sh <wine> <stage folder>; exit 77 skips
set -uo pipefail
wine="$1"; stage="$2"
# A German Windows, as the window's design has it: its boxes' captions and
# buttons below are German (Wine takes the language from the locale).
export LANG=de_DE.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE
: "${DISPLAY:?needs an X display (scripts/test_windows.sh starts one)}"
: "${WINEPREFIX:?needs the Wine prefix of scripts/test_windows.sh}"
folder="$WINEPREFIX/drive_c/vantrel-held"
status_file="$(mktemp /tmp/vantrel-end-session.XXXXXX)"
log="$(mktemp /tmp/vantrel-end-session-log.XXXXXX)"
pid=
ender=
holder=

fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/../app/held_medium.sh"
end_cleanup() {
  [ -z "$ender" ] || kill "$ender" 2>/dev/null
  [ -z "$holder" ] || kill "$holder" 2>/dev/null
  [ -n "$fuse" ] && kill -CONT "$fuse" 2>/dev/null
  "$wine" taskkill /f /im vantrel.exe >/dev/null 2>&1
  rm -f "$folder" "$status_file"
  cleanup
}
trap end_cleanup EXIT

# Waits up to $1 seconds for a condition, checking it ten times a second.
wait_for() {
  local limit=$(($1 * 10)); shift
  for ((i = 0; i < limit; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}
window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_of "$1")" ]; }
program_ended() { [ -s "$status_file" ]; }

# Forty sources of 1 MiB on the medium itself; the copies go to Disk001 there.
for i in $(seq -w 1 40); do
  head -c 1048576 /dev/urandom >"$medium/t$i.bin" || fail "cannot write the sources"
done
ln -sfn "$medium" "$folder" || fail "cannot link the medium into C:"

( cd "$stage" && "$wine" vantrel.exe </dev/null >"$log" 2>&1; echo $? >"$status_file" ) &
pid=$!
wait_for 90 has_window Vantrel || fail "no window \"Vantrel\""

# The medium is held still as the first copy appears, by a watcher of its
# own, as the copies go by fast.
( timeout 120 bash -c "until [ -n \"\$(find '$medium/Disk001' -type f 2>/dev/null | head -1)\" ]; do sleep 0.002; done" && kill -STOP "$fuse" ) &
holder=$!
held() { ! kill -0 "$holder" 2>/dev/null; }

# Source and destination are the medium's folder, picked by typing its name
# into each tree once C: is open in both (as program_windows.sh does); Ctrl+A
# selects the file list, Alt+K is Copy ("Kopieren"). The 650 MB medium may be larger than
# the image: Ja to that question. A box instead of the run (the list was not
# filled yet): answer it and pick once more.
xdotool key Down Right Tab Tab Down Right shift+Tab shift+Tab
for attempt in 1 2 3; do
  xdotool type --delay 40 vantrel-held
  xdotool key Tab ctrl+a Tab
  xdotool type --delay 40 vantrel-held
  xdotool key alt+k
  for wait in $(seq 1 100); do
    held && break
    if box=$(window_of Bestätigen) && [ -n "$box" ]; then
      xdotool windowfocus --sync "$box" key j
      wait_for 30 held
      break
    fi
    if has_window Warnung || has_window Informationen; then
      xdotool key Return
      sleep 1
      xdotool key shift+Tab shift+Tab Home Down
      break
    fi
    sleep 0.1
  done
  held && break
done
held || fail "the run did not start"
wait "$holder" || fail "the run did not start, or the medium could not be held"
holder=

"$wine" wineboot --end-session </dev/null >/dev/null 2>&1 &
ender=$!
# Windows ends the program as soon as WM_ENDSESSION returns: with the copy
# in progress held, neither may have happened yet.
sleep 2
kill -0 "$ender" 2>/dev/null || fail "the end of the session was over while the copy in progress was held"
program_ended && fail "the program ended with a copy still in progress"

kill -CONT "$fuse"
start=$(date +%s%N)
timeout 30 tail --pid="$ender" -s 0.02 -f /dev/null || fail "the end of the session did not finish"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
ender=
wait_for 30 program_ended || fail "the program did not end with the session"
pid=
echo "the end of the session finished $elapsed ms after the medium went on"

# Every file on the medium below the sources is a complete copy of one.
check_copies
[ -z "$(find "$medium" -mindepth 1 -type d -empty)" ] \
  || fail "empty folders left: $(find "$medium" -mindepth 1 -type d -empty)"
echo "PASS: the end of the session waited for the run to stop; $copies of 40 copies, all complete, nothing half-written"
