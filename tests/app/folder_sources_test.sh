#!/usr/bin/env bash
# Folders as sources in the real program (Xvfb, xcb platform), driven by the
# keyboard through xdotool as a user would: a collection of Artist/Album
# folders (300 tracks, hidden files, an empty track, a link back to a parent,
# an unreadable folder) copied onto an exFAT image with "Free space at
# destination" and albums of 10. First the artist folders are selected, then,
# inside one artist, its album folders and loose tracks together. Every track
# must arrive exactly once with its bytes, and the information box must count
# files and name the unreadable folder. Its text is read from the clipboard,
# where Ctrl+C in a message box puts it.
# Usage: folder_sources_test.sh <vantrel> <xwindow helper>; exit 77 skips.
set -uo pipefail
source "$(dirname "$0")/xsession.sh"

[ "$(id -u)" = 0 ] || { echo "SKIP: needs root to mount the exFAT image"; exit 77; }
[ -c /dev/fuse ] || { echo "SKIP: no /dev/fuse"; exit 77; }
for tool in mount.exfat-fuse mkfs.exfat xclip setpriv; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done

work=$(mktemp -d)
home=$work/home
medium=$home/Medium
music=$home/Music
loop=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
    mountpoint -q "$medium" && fusermount -u "$medium"
    [ -n "$loop" ] && losetup -d "$loop"
    chmod -R u+rwx "$work" 2>/dev/null
    rm -rf "$work" "$log"
}
trap cleanup EXIT

mkdir -p "$medium" "$music"
truncate -s 256M "$work/exfat.img"
mkfs.exfat "$work/exfat.img" >/dev/null || fail "mkfs.exfat failed"
loop=$(losetup -f --show "$work/exfat.img") || { echo "SKIP: no loop device"; exit 77; }
mount.exfat-fuse "$loop" "$medium" >/dev/null 2>&1 || fail "cannot mount the exFAT image"

# 3 artists x 10 albums x 10 tracks, each name unique, 1 to 9 KiB each.
for a in 1 2 3; do
    for b in $(seq 1 10); do
        mkdir -p "$music/Artist$a/Album $b"
        for t in $(seq -w 1 10); do
            head -c $(( (RANDOM % 9 + 1) * 1024 )) /dev/urandom >"$music/Artist$a/Album $b/a${a}b${b}t$t.mp3"
        done
    done
done
head -c 3000 /dev/urandom >"$music/Artist1/bonus1.mp3"
head -c 3000 /dev/urandom >"$music/Artist1/bonus2.mp3"
echo hidden >"$music/Artist1/.hidden.mp3"            # the list hides it: no source
mkdir "$music/Artist2/.cache" && echo x >"$music/Artist2/.cache/x.mp3"
: >"$music/Artist1/Album 1/empty.mp3"                  # deselected, counted
ln -s .. "$music/Artist3/Album 2/up"                  # back to Artist3: walked once
mkdir "$music/Artist2/Locked" && echo x >"$music/Artist2/Locked/locked.mp3"
chmod 000 "$music/Artist2/Locked"                     # unreadable: counted, named

# The program as root, but without the two capabilities that let root past
# a folder's mode, so the locked folder refuses it as it would anyone.
HOME=$home setpriv --inh-caps=-dac_override,-dac_read_search \
    --bounding-set=-dac_override,-dac_read_search "$1" >"$log" 2>&1 &
pid=$!
wid=$(find_window '^Vantrel$') || exit 1
xdotool windowfocus --sync "$wid" || fail "cannot focus the window"

# Nothing tells from outside when a folder view has read its folder: give
# each a moment (the folders here are tiny; the copies checked at the end
# show whether the keys reached what they were meant for).
settle() { sleep 0.7; }

# Copy: presses Alt+C, copies the information box's text, closes every box,
# waits until the medium holds expected copies, and checks them all.
copy_and_check() {
    local expected_box=$1 expected_files=$2; shift 2
    xdotool key alt+c || fail "cannot press Copy"
    local box
    box=$(timeout 60 xdotool search --sync --onlyvisible --name '^Informationen$' | head -n 1)
    [ -n "$box" ] || fail "no information box"
    xdotool windowfocus --sync "$box" key ctrl+c || fail "cannot copy the box's text"
    # Every expected line must be a whole line of the box's text; the
    # clipboard may still hold an earlier box for a moment.
    local text= line missing=
    for _ in $(seq 1 100); do
        text=$(xclip -o -selection clipboard 2>/dev/null)
        missing=
        while IFS= read -r line; do
            grep -Fxq -- "$line" <<<"$text" || missing=$line
        done <<<"$expected_box"
        [ -z "$missing" ] && break
        sleep 0.05
    done
    xdotool key Return
    [ -z "$missing" ] || fail "information box: no line \"$missing\" in \"$text\""
    echo "information box: ${text//$'\n'/ | }"

    local copies=0
    for _ in $(seq 1 600); do
        copies=$(find "$medium/Disk001" -type f 2>/dev/null | wc -l)
        [ "$copies" -ge "$expected_files" ] && break
        if xdotool search --onlyvisible --name '^(Warnung|Informationen)$' >/dev/null 2>&1; then
            fail "an unexpected box after the copies began"
        fi
        sleep 0.1
    done
    [ "$copies" = "$expected_files" ] || fail "$copies copies on the medium, expected $expected_files"
    # Each source once: the copy's name is NNN_ and the source's name.
    local seen=$work/seen
    : >"$seen"
    while IFS= read -r -d '' copy; do
        local name=${copy##*/}
        name=${name#*_}
        local source
        source=$(find "$@" -name "$name" -type f -not -path '*/.*' | head -n 1)
        [ -n "$source" ] || fail "a copy of no source: ${copy#"$medium"/}"
        cmp -s "$copy" "$source" || fail "copy differs from its source: ${copy#"$medium"/}"
        echo "$name" >>"$seen"
    done < <(find "$medium/Disk001" -type f -print0)
    local twice
    twice=$(sort "$seen" | uniq -d | head -n 3)
    [ -z "$twice" ] || fail "copied more than once: $twice"
    # Albums of 10: the copies of one album folder are 10 but in the last.
    local albums
    albums=$(find "$medium/Disk001" -mindepth 1 -maxdepth 1 -type d | wc -l)
    [ "$albums" = $(( (expected_files + 9) / 10 )) ] || fail "$albums album folders for $expected_files copies"
}

# Case 1: the artist folders. SourceDirs has the focus: Down selects the home
# folder, whose list shows Medium and Music; Enter on Music opens it there.
xdotool key Down || fail "cannot select the home folder"
settle
xdotool key Tab M u Return || fail "cannot open Music in the list"
settle
# Select the three artists, then the destination: the medium under the home
# folder in DestDirs, "Free space at destination" (the last medium), albums of 10.
xdotool key ctrl+a Tab Down Right || fail "cannot select the artists"
settle
xdotool key M e Tab End Tab Tab Tab Tab ctrl+a 1 0 Tab || fail "cannot set the destination and albums"
locked_reason=$(perl -e '$! = 13; print "$!"')
copy_and_check "2 File(s) wieder deselektiert.
Ordner nicht lesbar: $music/Artist2/Locked: $locked_reason" 302 "$music"
echo "case 1: 302 of 302 tracks copied once each"

# Case 2: inside Artist1, its album folders and its two loose tracks
# together. A click into the list gives it the focus wherever the run left
# it; Home and Enter open Artist1, the first entry. The earlier run's disk
# folder goes first, so the count starts again.
rm -rf "$medium/Disk001"
xdotool windowfocus --sync "$wid" mousemove --window "$wid" 450 150 click 1 || fail "cannot click into the list"
xdotool key Home Return || fail "cannot open Artist1"
settle
xdotool key ctrl+a || fail "cannot select in Artist1"
copy_and_check "1 File(s) wieder deselektiert." 102 "$music/Artist1"
echo "case 2: 102 of 102 tracks copied once each"

"$2" close "$wid" >/dev/null || fail "cannot close the window"
timeout 30 tail --pid="$pid" -f /dev/null || fail "the program did not end"
pid=
echo "PASS: artist folders, and folders with files, copied file by file; the boxes counted files and named the unreadable folder"
