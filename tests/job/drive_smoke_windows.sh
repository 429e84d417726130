#!/usr/bin/env bash
# vantrel-drive.exe under Wine: non-ASCII names in a --from list (itself
# named in UTF-8) and as arguments, copied into a folder on C:, compared byte
# for byte with their sources; nothing temporary left; unusable arguments
# still end with 2 and the usage.
set -u
wine="$1"
drive="$2"
prefix="${WINEPREFIX:-$HOME/.wine}"
export LC_ALL=C.UTF-8 WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
[ -d "$prefix/drive_c" ] || { echo "FAIL: no Wine prefix with a C: drive at $prefix"; exit 1; }
work="$(mktemp -d /tmp/vantrel-drive-win.XXXXXX)"
dest_name="vantrel-smoke-$$"
dest="$prefix/drive_c/$dest_name"
trap 'rm -rf "$work" "$dest"' EXIT
mkdir -p "$work/src" "$dest"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
win() { printf 'Z:%s' "$1" | tr '/' '\\'; }  # Wine's Z: is the Linux root

names=("Ärger über Öl.mp3" "日本語の歌.mp3" "Ελληνικά σ.mp3" "emoji 😀.mp3")
i=0
for name in "${names[@]}"; do
  head -c $((1000 + i * 777)) /dev/urandom >"$work/src/$name"
  i=$((i + 1))
done
list="$work/Liste für ü.txt"
printf '%s\r\n%s\n\n' "$(win "$work/src/${names[0]}")" "$(win "$work/src/${names[1]}")" >"$list"

out="$("$wine" "$drive" --dest "C:\\$dest_name" --medium 2 --seed 1 --from "$(win "$list")" \
        "$(win "$work/src/${names[2]}")" "$(win "$work/src/${names[3]}")" 2>&1 | tr -d '\r')"
rc=$?
[ "$rc" -eq 0 ] || fail "exit $rc"
want="Status: Init
Status: Hole Fileinfos
Status: Init Filecopy
Status: Kopiere Files Disk 1
Status: Schreibe auf das Medium
Status: Prüfe die Kopien
Result: 4 Files, 1 Disk, 0 MB kopiert
Status: Fertig
copied 4, deselected 0, failed 0, disks 1"
[ "$out" = "$want" ] || fail "output was
$out
expected
$want"
for name in "${names[@]}"; do
  copies=("$dest"/Disk001/[0-9][0-9][0-9]_"$name")
  if [ "${#copies[@]}" -ne 1 ] || [ ! -f "${copies[0]}" ]; then
    fail "no single copy of $name in Disk001"
  elif ! cmp -s "$work/src/$name" "${copies[0]}"; then
    fail "copy of $name differs"
  fi
done
[ "$(find "$dest" -type f | wc -l)" -eq "${#names[@]}" ] || fail "stray files: $(find "$dest" -type f)"
[ -z "$(find "$dest" -name '.vantrel-*')" ] || fail "a temporary file was left"

# Unusable arguments: exit 2, the usage on stderr, nothing written.
"$wine" "$drive" --dest "C:\\$dest_name" --medium 9 >"$work/stdout" 2>"$work/stderr"
rc=$?
[ "$rc" -eq 2 ] || fail "medium 9: exit $rc, not 2"
grep -q '^usage: vantrel-drive --dest DIR --medium 0\.\.' "$work/stderr" || fail "medium 9: no usage"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "vantrel-drive.exe: 4 Unicode names copied and compared"
