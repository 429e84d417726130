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
ARGS
[ -z "$(ls -A "$work/out")" ] || fail "argument errors wrote files"

# --- runs -----------------------------------------------------------------------
expect() {  # name, expected output; runs the remaining words of $run
  local name="$1" want="$2"
  got="$("${run[@]}" 2>&1)"
  rc=$?
  [ "$rc" -eq 0 ] || fail "$name: exit $rc"
  [ "$got" = "$want" ] || fail "$name: output was
$got
expected
$want"
}

run=("$drive" --dest "$work/out" --medium 2 --seed 7 --from "$work/list.txt" "$work/src/empty.mp3")
expect "tiny run" "Status: Init
Status: Hole Fileinfos
Informationen: 1 File(s) wieder deselektiert.
Status: Init Filecopy
Status: Kopiere Files Disk 1
Status: Schreibe auf das Medium
Status: Prüfe die Kopien
Status: Fertig
copied 2, deselected 1, failed 0, disks 1"
for n in 001 002; do
  copy="$(ls "$work/out/Disk001/${n}_"*.mp3 2>/dev/null)"
  cmp -s "$copy" "$work/src/${copy##*/${n}_}" || fail "copy $n differs from its source"
done

rm -rf "$work/out"/*
# --no-verify leaves out the read-back after the flush.
run=("$drive" --dest "$work/out" --medium 0 --albums 5 --seed 1 --no-verify -- "$work/src/a.mp3")
expect "albums" "Status: Init
Status: Hole Fileinfos
Status: Init Filecopy
Status: Kopiere Files Disk 1
Status: Schreibe auf das Medium
Status: Fertig
copied 1, deselected 0, failed 0, disks 1"
cmp -s "$work/out/Disk001/Album001/001_a.mp3" "$work/src/a.mp3" || fail "album copy missing or different"

run=("$drive" --dest relative/folder --medium 0 "$work/src/a.mp3")
expect "no destination folder" "Status: Init
Warnung: Kein gültiger Zielordner: relative/folder
Status: Kein Zielordner
copied 0, deselected 0, failed 0, disks 0"

run=("$drive" --dest "$work/out" --medium 3 "$work/src/empty.mp3")
expect "nothing to copy" "Status: Init
Status: Hole Fileinfos
Informationen: 1 File(s) wieder deselektiert.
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
Warnung: 1 File(s) konnten nicht kopiert werden.\\n$work/out/Disk001: File exists
Status: Fertig mit Fehlern
copied 0, deselected 0, failed 1, disks 1"

[ "$failures" -eq 0 ] && echo "all vantrel-drive checks passed"
exit $((failures > 0))
