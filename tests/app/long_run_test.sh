#!/usr/bin/env bash
# A long Copy run in the real program (Xvfb, xcb platform) onto a destination
# the test holds still: an exFAT image mounted through exfat-fuse, whose daemon
# is stopped (SIGSTOP) as the first copy begins. While the run hangs, the window
# must answer _NET_WM_PING within 1 s and repaint after being covered; a close
# request (or SIGTERM, SIGINT or SIGHUP) must end the program once the daemon goes
# on, within 2 s (a close after Ja to its question), with every copy on the medium complete and nothing
# half-written left.
# Usage: long_run_test.sh <vantrel> <xwindow helper> [close|TERM|INT|HUP]; exit 77 skips.
set -uo pipefail
xwindow=$2
ending=${3:-close}
source "$(dirname "$0")/xsession.sh"

source "$(dirname "$0")/held_medium.sh"

# Twelve sources of 4 MiB on the medium itself; the copies go to Disk001 there.
for i in $(seq -w 1 12); do
    head -c 4194304 /dev/urandom >"$medium/t$i.bin" || fail "cannot write the sources"
done

# The medium is the home folder, the first place under the computer node, so
# Down in either tree selects it.
HOME=$medium start_program "$1"
wid=$(find_window '^Vantrel$') || exit 1

# F1 first: a help window open at the end must not keep the program alive.
xdotool windowfocus --sync "$wid" key F1 || fail "cannot press F1"
find_window '^Vantrel Help' >/dev/null || exit 1
xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
# SourceDirs has the focus: Down selects the medium there and in DestDirs,
# Shift+Tab comes back to the list.
xdotool key Down Tab Tab Down shift+Tab || fail "cannot choose source and destination"

# The list fills on a thread of its own: until it has, Select All finds
# nothing and Copy warns. Answer the warning and try again. The job makes
# Album001 just before its first copy: then the medium is held still.
started=
for attempt in $(seq 1 50); do
    xdotool key ctrl+a alt+c || fail "cannot press Ctrl+A, Alt+C"
    for wait in $(seq 1 1000); do
        if [ -d "$medium/Disk001/Album001" ]; then started=1; break; fi
        # The 650 MB medium is larger than the image: the run asks first.
        if [ $((wait % 20)) = 0 ] \
            && box=$(xdotool search --onlyvisible --name '^Bestätigen$' 2>/dev/null | head -n 1) \
            && [ -n "$box" ]; then
            xdotool windowfocus --sync "$box" key j
            # Nothing else to look for: hold the medium as soon as the copying begins.
            timeout 30 bash -c "until [ -d '$medium/Disk001/Album001' ]; do sleep 0.002; done" && started=1
            break
        fi
        if [ $((wait % 20)) = 0 ] \
            && box=$(xdotool search --onlyvisible --name '^Warnung$' 2>/dev/null | head -n 1) \
            && [ -n "$box" ]; then
            xdotool windowfocus --sync "$box" key Return
            timeout 10 bash -c "while xdotool search --onlyvisible --name '^Warnung\$' >/dev/null; do sleep 0.05; done"
            break
        fi
        sleep 0.005
    done
    [ -n "$started" ] && break
done
[ -n "$started" ] || fail "the run did not start"
kill -STOP "$fuse" || fail "cannot stop the exFAT daemon"

for i in 1 2 3 4 5; do
    ms=$("$xwindow" ping "$wid") || fail "ping $i during the run was not answered within 1 s"
    echo "ping $i answered in $ms ms"
done
ms=$("$xwindow" cover "$wid") || fail "the window did not repaint after being uncovered"
echo "repainted $ms ms after being uncovered"

if [ "$ending" = close ]; then
    "$xwindow" close "$wid" || fail "cannot send the close request"
    # Closing during a run asks first; Ja (the default) stops it.
    box=$(timeout 10 bash -c "until xdotool search --onlyvisible --name '^Bestätigen\$'; do sleep 0.05; done" | head -n 1)
    [ -n "$box" ] || fail "closing during the run asked nothing"
    xdotool windowfocus --sync "$box" key Return || fail "cannot answer the question"
else
    kill -"$ending" "$pid" || fail "cannot send SIG$ending"
fi
# The request does not end the program while the copy in progress hangs.
"$xwindow" ping "$wid" >/dev/null || fail "the window stopped answering after the $ending request"
kill -0 "$pid" 2>/dev/null || fail "the program ended with a copy still in progress"

kill -CONT "$fuse"
start=$(date +%s%N)
timeout 30 tail --pid="$pid" -s 0.02 -f /dev/null || fail "the program did not end after the $ending request"
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
rc=0
wait "$pid" || rc=$?
pid=
[ "$rc" = 0 ] || fail "exit code $rc"
echo "ended $elapsed ms after the medium went on"
(( elapsed <= 2000 )) || fail "the program took $elapsed ms to end after the medium went on"

# Every file on the medium below the sources is a complete copy of one.
check_copies
# A disk or album folder the stopped run made and left empty is gone with it.
[ -z "$(find "$medium" -mindepth 1 -type d -empty)" ] || fail "empty folders left: $(find "$medium" -mindepth 1 -type d -empty)"
# The copy in progress was completed or removed and no further copy begun:
# at most the first two copies (the medium is held within a few ms of the
# first one beginning) are there.
(( copies <= 2 )) || fail "$copies copies on the medium; expected the run to stop after the copy in progress"

echo "PASS: pings answered and the window repainted during the run; $ending ended it after $copies of 12 copies, all complete, nothing half-written"
