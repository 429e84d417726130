#!/usr/bin/env bash
# vantrel-drive: unusable arguments end with 2 and the usage; tiny runs print
# one line per message and the summary, and their copies match the sources.
set -u
drive="$1"
work="$(mktemp -d /tmp/vantrel-drive-test.XXXXXX)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$work/src" "$work/out"
printf 'alpha' >"$work/src/a.mp3"
printf 'bravo bravo' >"$work/src/b.mp3"
: >"$work/src/empty.mp3"
printf '%s\n\n%s\n' "$work/src/a.mp3" "$work/src/b.mp3" >"$work/list.txt"

# --- unusable arguments -------------------------------------------------------
while IFS='|' read -r why args; do
  # shellcheck disable=SC2086
  "$drive" $args >"$work/stdout" 2>"$work/stderr"
  rc=$?
  [ "$rc" -eq 2 ] || fail "$why: exit $rc, not 2"
  grep -q '^usage: vantrel-drive --dest DIR --medium 0..7' "$work/stderr" || fail "$why: no usage"
  [ -s "$work/stdout" ] && fail "$why: printed to stdout"
done <<ARGS
no arguments|
no destination|--medium 0 $work/src/a.mp3
no medium|--dest $work/out $work/src/a.mp3
medium too large|--dest $work/out --medium 8
medium negative|--dest $work/out --medium -1
medium not a number|--dest $work/out --medium 2x
albums below 5|--dest $work/out --medium 0 --albums 4
albums above 50|--dest $work/out --medium 0 --albums 51
seed negative|--dest $work/out --medium 0 --seed -3
seed not a number|--dest $work/out --medium 0 --seed abc
unknown option|--dest $work/out --medium 0 --fast
value missing|--dest $work/out --medium
list file missing|--dest $work/out --medium 0 --from $work/no-such-list
answer neither ja nor nein|--dest $work/out --medium 0 --answer yes
ARGS
[ -z "$(ls -A "$work/out")" ] || fail "argument errors wrote files"

# --- runs -----------------------------------------------------------------------
expect() {  # name, expected output[, exit status]; runs the remaining words of $run
  local name="$1" want="$2" status="${3:-0}"
  got="$("${run[@]}" 2>&1)"
  rc=$?
  [ "$rc" -eq "$status" ] || fail "$name: exit $rc, not $status"
  [ "$got" = "$want" ] || fail "$name: output was
$got
expected
$want"
}

run=("$drive" --dest "$work/out" --medium 2 --seed 7 --from "$work/list.txt" "$work/src/empty.mp3")
expect "tiny run" "Status: Init
Status: Hole Fileinfos
Status: Init Filecopy
Status: Kopiere Files Disk 1
Status: Schreibe auf das Medium
Status: Prüfe die Kopien
Result: 2 Files, 1 Disk, 0 MB kopiert
Status: Fertig
Informationen: 1 File(s) wieder deselektiert.\\nempty.mp3: leer
copied 2, deselected 1, failed 0, disks 1"
for n in 001 002; do
  copy="$(ls "$work/out/Disk001/${n}_"*.mp3 2>/dev/null)"
  cmp -s "$copy" "$work/src/${copy##*/${n}_}" || fail "copy $n differs from its source"
done

rm -rf "$work/out"/*
# 32 MB: a medium larger than the free space of /tmp would ask first.
# --no-verify leaves out the read-back after the flush.
run=("$drive" --dest "$work/out" --medium 2 --albums 5 --seed 1 --no-verify -- "$work/src/a.mp3")
expect "albums" "Status: Init
Status: Hole Fileinfos
Status: Init Filecopy
Status: Kopiere Files Disk 1
Status: Schreibe auf das Medium
Result: 1 File, 1 Disk, 1 Album, 0 MB kopiert
Status: Fertig
copied 1, deselected 0, failed 0, disks 1"
cmp -s "$work/out/Disk001/Album001/001_a.mp3" "$work/src/a.mp3" || fail "album copy missing or different"

# Disk001 holds a file now: the driver asks, answers as told, and Nein
# writes nothing.
run=("$drive" --dest "$work/out" --medium 2 --answer nein "$work/src/b.mp3")
expect "earlier disk folder, Nein" "Status: Init
Status: Hole Fileinfos
Bestätigen: Am Ziel liegen schon 1 File(s) in Disk-Ordnern (Disk001 …), davon 1 Kopien früherer Läufe.\\nErsetzen: diese Kopien zuerst löschen; andere Files bleiben.\\nHinzufügen: die neuen Kopien daneben wieder ab 001 nummerieren.\\nTrotzdem kopieren?
Antwort: Abbrechen
Status: Abgebrochen
copied 0, deselected 0, failed 0, disks 0"
[ "$(cd "$work/out" && find . | sort | tr '\n' ' ')" = ". ./Disk001 ./Disk001/Album001 ./Disk001/Album001/001_a.mp3 " ] \
  || fail "Nein wrote something"
run=("$drive" --dest "$work/out" --medium 2 --progress "$work/src/b.mp3")
got="$("${run[@]}" 2>&1)"
grep -qx 'Antwort: Hinzufügen' <<<"$got" || fail "earlier disk folder, Ja: not answered Hinzufügen: $got"
grep -qx 'Progress: 0/1 Files, 0/0 MB' <<<"$got" || fail "--progress printed no progress: $got"
cmp -s "$work/out/Disk001/001_b.mp3" "$work/src/b.mp3" || fail "Ja did not copy beside the earlier copy"

# Ersetzen: the earlier copies and the album folder they leave empty go
# first; the user's own file stays.
printf 'mine' >"$work/out/Disk001/notes.txt"
run=("$drive" --dest "$work/out" --medium 2 --seed 1 --answer ersetzen "$work/src/a.mp3")
got="$("${run[@]}" 2>&1)"
grep -qx 'Antwort: Ersetzen' <<<"$got" || fail "Ersetzen: not answered Ersetzen: $got"
grep -qx 'Status: Lösche Kopien früherer Läufe' <<<"$got" || fail "Ersetzen: no removal: $got"
[ "$(cd "$work/out" && find . | sort | tr '\n' ' ')" = ". ./Disk001 ./Disk001/001_a.mp3 ./Disk001/notes.txt " ] \
  || fail "Ersetzen left $(cd "$work/out" && find . | sort | tr '\n' ' ')"

# A destination refused before anything is done ends with 1, and says why.
run=("$drive" --dest relative/folder --medium 0 "$work/src/a.mp3")
expect "relative destination" "Status: Init
Warnung: Kein gültiger Zielordner: relative/folder: kein absoluter Pfad
Status: Kein Zielordner
copied 0, deselected 0, failed 0, disks 0" 1
run=("$drive" --dest "$work/no-such-folder" --medium 0 "$work/src/a.mp3")
expect "missing destination" "Status: Init
Warnung: Kein gültiger Zielordner: $work/no-such-folder: No such file or directory
Status: Kein Zielordner
copied 0, deselected 0, failed 0, disks 0" 1

run=("$drive" --dest "$work/out" --medium 3 "$work/src/empty.mp3")
expect "nothing to copy" "Status: Init
Status: Hole Fileinfos
Informationen: 1 File(s) wieder deselektiert.\\nempty.mp3: leer
Warnung: Zumindest ein File auswählen!
Status: Kein File ausgewählt
copied 0, deselected 1, failed 0, disks 0"

# A file where Disk001 should go: the copy fails, and the two-line warning
# stays on one line with its newline written as \n.
rm -rf "$work/out"/* && printf 'x' >"$work/out/Disk001"
run=("$drive" --dest "$work/out" --medium 3 "$work/src/a.mp3")
expect "failed copy" "Status: Init
Status: Hole Fileinfos
Status: Init Filecopy
Status: Kopiere Files Disk 1
Status: Schreibe auf das Medium
Result: 0 Files, 0 Disks, 0 MB kopiert, 1 nicht
Status: Fertig mit Fehlern
Warnung: 1 File(s) konnten nicht kopiert werden.\\n$work/out/Disk001: File exists
copied 0, deselected 0, failed 1, disks 0"

# A folder among the paths stands for the files below it, hidden ones left out.
rm -rf "$work/out"/* "$work/tree"
mkdir -p "$work/tree/Album 2" "$work/tree/Album 10" "$work/tree/.hidden"
printf 'one' >"$work/tree/Album 2/t1.mp3"
printf 'two' >"$work/tree/Album 10/t2.mp3"
printf 'no' >"$work/tree/.hidden/t3.mp3"
printf 'no' >"$work/tree/Album 2/.t4.mp3"
: >"$work/tree/empty.mp3"
run=("$drive" --dest "$work/out" --medium 3 --seed 2 "$work/tree" "$work/src/a.mp3")
expect "folder among the paths" "Status: Init
Status: Hole Fileinfos
Status: Init Filecopy
Status: Kopiere Files Disk 1
Status: Schreibe auf das Medium
Status: Prüfe die Kopien
Result: 3 Files, 1 Disk, 0 MB kopiert
Status: Fertig
Informationen: 1 File(s) wieder deselektiert.\\nempty.mp3: leer
copied 3, deselected 1, failed 0, disks 1"
[ "$(ls "$work/out/Disk001" | sed 's/^[0-9]*_//' | sort | tr '\n' ' ')" = "a.mp3 t1.mp3 t2.mp3 " ] \
  || fail "folder among the paths: copies $(ls "$work/out/Disk001")"

# A folder gives its music files alone; --all-files takes every file, and a
# file named as a path is taken whatever its type.
rm -rf "$work/out"/* "$work/tree"
mkdir -p "$work/tree/Album"
for name in 01.mp3 02.MP3 03.flac 04.m4a cover.jpg Thumbs.db desktop.ini album.nfo album.cue rip.log \
            list.m3u 05.mp3.part; do
  printf '%s' "$name" >"$work/tree/Album/$name"
done
printf 'pdf' >"$work/src/booklet.pdf"
run=("$drive" --dest "$work/out" --medium 3 --seed 2 --no-verify "$work/tree" "$work/src/booklet.pdf")
expect "music only" "Status: Init
Status: Hole Fileinfos
Status: Init Filecopy
Status: Kopiere Files Disk 1
Status: Schreibe auf das Medium
Result: 5 Files, 1 Disk, 0 MB kopiert; 8 andere Files übergangen
Status: Fertig
copied 5, deselected 0, failed 0, disks 1"
[ "$(ls "$work/out/Disk001" | sed 's/^[0-9]*_//' | sort | tr '\n' ' ')" = "01.mp3 02.MP3 03.flac 04.m4a booklet.pdf " ] \
  || fail "music only: copies $(ls "$work/out/Disk001")"
rm -rf "$work/out"/*
run=("$drive" --dest "$work/out" --medium 3 --seed 2 --no-verify --all-files "$work/tree")
got="$("${run[@]}" 2>&1)"
grep -qx 'Result: 12 Files, 1 Disk, 0 MB kopiert' <<<"$got" || fail "--all-files: $got"
[ "$(ls "$work/out/Disk001" | wc -l)" = 12 ] || fail "--all-files: copies $(ls "$work/out/Disk001")"

[ "$failures" -eq 0 ] && echo "all vantrel-drive checks passed"
exit $((failures > 0))
