#!/usr/bin/env bash
# A run the user follows and stops, in the real program (Xvfb, xcb platform)
# onto an exFAT image through exfat-fuse that the test makes slow by letting
# its daemon run in short slices (SIGSTOP/SIGCONT). Through the keyboard, as a
# user: the question before copying (a 650 MB medium on a 160 MB image) and
# Nein writes nothing; during a run the title shows the percentage and
# changes; Escape asks, Nein goes on to the end; Escape and Ja stop with the
# window open, Copy usable, every copy whole, no temporary file and no empty
# folder; closing asks, Nein goes on.
# Usage: stop_run_test.sh <vantrel> <xwindow helper>; exit 77 skips.
set -uo pipefail
xwindow=$2
source "$(dirname "$0")/xsession.sh"

source "$(dirname "$0")/held_medium.sh"
for i in $(seq -w 1 12); do
    head -c 4194304 /dev/urandom >"$medium/t$i.bin" || fail "cannot write the sources"
done

HOME=$medium start_program "$1"
wid=$(find_window '^Vantrel$') || exit 1
xdotool windowfocus --sync "$wid" || fail "cannot focus the window"
xdotool key Down Tab Tab Down shift+Tab || fail "cannot choose source and destination"

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 | grep .; }
gone() { timeout 10 bash -c "while xdotool search --onlyvisible --name '$1' >/dev/null; do sleep 0.05; done"; }
title() { xdotool getwindowname "$wid"; }
# answer KEY: the open question, answered with KEY (Return: its default,
# Escape: Nein, j: Ja).
answer() {
    local box
    box=$(timeout 10 bash -c "until xdotool search --onlyvisible --name '^Bestätigen\$'; do sleep 0.05; done" | head -n 1)
    [ -n "$box" ] || fail "no question was asked"
    xdotool windowfocus --sync "$box" key "$2" || fail "cannot answer the question"
    gone '^Bestätigen$' || fail "the question stayed open after $2"
    echo "$1: answered $2"
}
# Ctrl+A and Alt+C until the run asks about the medium. The list fills on a
# thread of its own: until it has, Copy warns; answer that and try again.
press_copy() {
    for attempt in $(seq 1 50); do
        xdotool windowfocus --sync "$wid" key ctrl+a alt+c || fail "cannot press Ctrl+A, Alt+C"
        for wait in $(seq 1 200); do
            visible '^Bestätigen$' >/dev/null && return 0
            if box=$(visible '^Warnung$'); then
                xdotool windowfocus --sync "$box" key Return
                gone '^Warnung$'
                break
            fi
            sleep 0.02
        done
    done
    fail "Copy asked nothing"
}
# Ja to the question about the medium with the medium held still: the run
# then waits for it before its first folder, whatever the machine's speed.
ja_with_the_medium_held() {
    kill -STOP "$fuse" || fail "cannot stop the exFAT daemon"
    answer "650 MB on 160 MB" j
}
# Lets the daemon run in slices of 40 ms until the run ends (the title is
# "Vantrel" again); prints every title seen.
slow_to_the_end() {
    local seen=
    for slice in $(seq 1 1500); do
        kill -CONT "$fuse"
        sleep 0.04
        kill -STOP "$fuse"
        local now
        now=$(title)
        [ "$now" = "$seen" ] || { echo "title: $now"; seen=$now; }
        [ "$now" = Vantrel ] && { kill -CONT "$fuse"; return 0; }
    done
    kill -CONT "$fuse"
    fail "the run did not end"
}

# 1. A 650 MB medium on 160 MB asks first; Nein writes nothing.
press_copy
answer "650 MB on 160 MB" Escape
timeout 10 bash -c "until [ \"\$(xdotool getwindowname $wid)\" = Vantrel ]; do sleep 0.05; done" \
    || fail "the title did not come back after Nein"
[ -z "$(find "$medium" -mindepth 1 -type d)" ] || fail "Nein wrote something: $(find "$medium" -mindepth 1 -type d)"

# 2. Ja; during the run the title shows the percentage; Escape, Nein goes on to the end.
press_copy
ja_with_the_medium_held
[[ "$(title)" =~ ^[0-9]+\ %\ –\ Vantrel$ ]] || fail "title during the run: $(title)"
xdotool windowfocus --sync "$wid" key Escape || fail "cannot press Escape"
answer "Escape during the run" Escape
titles=$(slow_to_the_end) || exit 1
echo "$titles"
[ "$(grep -c '^title: [0-9]* % – Vantrel$' <<<"$titles")" -ge 2 ] || fail "the title did not change during the run"
check_copies
[ "$copies" = 12 ] || fail "Escape and Nein did not go on to the end: $copies copies"
kill -0 "$pid" || fail "the program ended"

# 3. Escape and Ja: the run stops, the window stays, nothing half-made is left.
rm -rf "$medium/Disk001"
press_copy
ja_with_the_medium_held
xdotool windowfocus --sync "$wid" key Escape || fail "cannot press Escape"
answer "Escape during the run" Return
slow_to_the_end >/dev/null || exit 1
visible '^Vantrel$' >/dev/null || fail "the window closed after the stop"
check_copies
(( copies <= 2 )) || fail "$copies copies after the stop; expected it after the copy in progress"
[ -z "$(find "$medium" -name '.vantrel-*')" ] || fail "temporary files left: $(find "$medium" -name '.vantrel-*')"
[ -z "$(find "$medium" -mindepth 1 -type d -empty)" ] || fail "empty folders left: $(find "$medium" -mindepth 1 -type d -empty)"
[ "$(title)" = Vantrel ] || fail "title after the stop: $(title)"
echo "stopped with $copies whole copies, no temporary file, no empty folder"
# Copy works again: it asks about the medium, and Nein leaves all as it was.
before=$(cd "$medium" && find . | sort)
press_copy
answer "650 MB on 160 MB after the stop" Escape
timeout 10 bash -c "until [ \"\$(xdotool getwindowname $wid)\" = Vantrel ]; do sleep 0.05; done"
[ "$(cd "$medium" && find . | sort)" = "$before" ] || fail "Nein after the stop wrote something"

# 4. Closing during a run asks; Nein goes on to the end.
rm -rf "$medium/Disk001"
press_copy
ja_with_the_medium_held
"$xwindow" close "$wid" || fail "cannot send the close request"
answer "close during the run" Escape
slow_to_the_end >/dev/null || exit 1
visible '^Vantrel$' >/dev/null || fail "the window closed after Nein"
check_copies
[ "$copies" = 12 ] || fail "close and Nein did not go on to the end"

close_cleanly "$xwindow" "$wid"
echo "PASS: asked before copying, Nein wrote nothing; the title followed the run; Escape/close and Nein went on; Escape and Ja stopped cleanly"
