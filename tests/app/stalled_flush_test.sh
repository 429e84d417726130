#!/usr/bin/env bash
# A stop while the run's final flush hangs, in the real program (Xvfb, xcb
# platform), onto the job suite's FUSE medium (faultfs.py) whose folder
# fsync waits until the test lets it go. The first request to end (a close
# answered Ja, or SIGTERM) leaves the window alive; then
#   close, TERM: a second one ends the program's window at once, with the
#                medium's state on stderr; the process goes for good once
#                the medium answers (its run's thread waits in the kernel);
#   release:     the medium answers and the program ends as after any stop.
# Usage: stalled_flush_test.sh <vantrel> <xwindow helper> <faultfs.py> [close|TERM|release]; exit 77 skips.
set -uo pipefail
xwindow=$2
faultfs=$3
ending=${4:-close}
source "$(dirname "$0")/xsession.sh"

[ "$(id -u)" = 0 ] || { echo "SKIP: needs root to mount the FUSE medium"; exit 77; }
[ -c /dev/fuse ] || { echo "SKIP: no /dev/fuse"; exit 77; }
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || { echo "SKIP: python3-fusepy is missing"; exit 77; }

work=$(mktemp -d)
# The medium lies in the home folder, not at it: the folder fsync holds the
# medium's top folder, and the window looks things up in the home folder.
medium=$work/home/medium
control=$work/control
fuse=
cleanup() {
    # The held flush goes first, so nothing waits for the medium any more.
    rm -f "$control/hold-fsyncdir"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && timeout 10 tail --pid="$pid" -f /dev/null
    if [ -n "$fuse" ]; then
        fusermount -u "$medium" 2>/dev/null || umount -l "$medium" 2>/dev/null
        timeout 10 tail --pid="$fuse" -f /dev/null || kill -KILL "$fuse" 2>/dev/null
        wait "$fuse" 2>/dev/null
    fi
    rm -rf "$work" "$log"
}
trap cleanup EXIT

mkdir -p "$work/backing" "$medium" "$control"
/usr/bin/python3 "$faultfs" "$work/backing" "$medium" "$control" >/dev/null 2>&1 &
fuse=$!
timeout 30 bash -c "until mountpoint -q '$medium'; do sleep 0.1; done" || fail "the FUSE medium did not mount"
for i in $(seq -w 1 6); do
    head -c 65536 /dev/urandom >"$medium/t$i.bin" || fail "cannot write the sources"
done
touch "$control/hold-fsyncdir"

# The home folder is the first place under the computer node and the medium
# its one folder: Down, Right (open it), Down selects the medium in either tree.
HOME=$work/home start_program "$1"
wid=$(find_window '^Vantrel$') || exit 1
xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
xdotool key Down Right && sleep 1 && xdotool key Down Tab Tab Down Right && sleep 1 \
    && xdotool key Down shift+Tab || fail "cannot choose source and destination"

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 | grep .; }
# Ctrl+A and Alt+C until the run holds in its flush. The list fills on a
# thread of its own: until it has, Copy warns; answer that and try again. A
# question about the medium's size is answered Ja.
for attempt in $(seq 1 50); do
    xdotool windowfocus --sync "$wid" key ctrl+a alt+c || fail "cannot press Ctrl+A, Alt+C"
    for wait in $(seq 1 200); do
        [ -e "$control/fsyncdir-held" ] && break 2
        if box=$(visible '^Bestätigen$'); then
            xdotool windowfocus --sync "$box" key j
        elif box=$(visible '^Warnung$'); then
            xdotool windowfocus --sync "$box" key Return
            break
        fi
        sleep 0.05
    done
done
timeout 30 bash -c "until [ -e '$control/fsyncdir-held' ]; do sleep 0.05; done" || fail "the run did not reach its flush"

# request WHAT: asks the program to end, as the user or the system does.
request() {
    if [ "$1" = TERM ]; then
        kill -TERM "$pid" || fail "cannot send SIGTERM"
        return
    fi
    "$xwindow" close "$wid" || fail "cannot send the close request"
}
# The first request: a close asks, Ja (the default) stops the run.
request "${ending/release/close}"
if [ "$ending" != TERM ]; then
    box=$(timeout 10 bash -c "until xdotool search --onlyvisible --name '^Bestätigen\$'; do sleep 0.05; done" | head -n 1)
    [ -n "$box" ] || fail "closing during the run asked nothing"
    xdotool windowfocus --sync "$box" key Return || fail "cannot answer the question"
    timeout 10 bash -c "while xdotool search --onlyvisible --name '^Bestätigen\$' >/dev/null; do sleep 0.05; done"
fi
# The window lives on while the flush hangs.
sleep 0.5
"$xwindow" ping "$wid" >/dev/null || fail "the window stopped answering while the stop waits for the medium"
[ -e "$control/fsyncdir-held" ] || fail "the flush was let go"
! grep -q unvollständig "$log" || fail "the program said the medium is incomplete after one request"

# answer_and_end CODE WHY: the medium answers; the process must then end,
# with exit code CODE (WHY says what it means when it stays).
answer_and_end() {
    rm "$control/hold-fsyncdir"
    timeout 30 tail --pid="$pid" -s 0.02 -f /dev/null || fail "$2"
    rc=0
    wait "$pid" || rc=$?
    pid=
    [ "$rc" = "$1" ] || fail "exit code $rc, expected $1"
}

if [ "$ending" = release ]; then
    answer_and_end 0 "the program did not end after the medium answered"
    ! grep -q unvollständig "$log" || fail "the program said the medium is incomplete after a whole run"
    echo "PASS: the stop waited for the medium with the window alive; the medium answered and the program ended"
    exit 0
fi

request "$ending"
timeout 10 bash -c "while xdotool search --onlyvisible --pid $pid >/dev/null 2>&1; do sleep 0.05; done" \
    || fail "the window stayed after the second $ending request"
timeout 10 bash -c "until grep -q 'Das Medium ist möglicherweise unvollständig' '$log'; do sleep 0.05; done" \
    || fail "the program did not say that the medium may be incomplete"
[ -e "$control/fsyncdir-held" ] || fail "the flush ended by itself"
# The run's thread waits in the kernel for the medium; once it answers, the
# process is gone too.
answer_and_end 1 "the process stayed after the medium answered"
echo "PASS: the first $ending request left the window alive; the second ended it at once, saying the medium may be incomplete"
