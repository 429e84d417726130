#!/usr/bin/env bash
# Times vantrel-drive onto a slow USB stick: an exFAT (or FAT32) image behind
# a FUSE layer that limits its bandwidth (bench/slow_stick.py), seen through a
# loop device and mounted with exfat-fuse (fusefat), as a stick is. 60
# music-like files (3 to 7 MiB, about 5 MiB each) are copied, in turns, by:
#   verify     the defaults: as many workers as the program picks, read-back on
#   no-verify  --no-verify
#   workers1   --workers 1, read-back on
#   again      --no-verify, timed the second time onto the same stick: every
#              copy takes the place of the first time's copy of its name
# Each run gets a fresh file system. Prints, per way, the medians of the copy
# phase (from the start until the copies are flushed: the line "Prüfe die
# Kopien", or the end with --no-verify) and of the read-back (from that line
# to the end), and the ratio of each to the defaults' within each round.
# With REFERENCE, every way runs with that vantrel-drive too, in the same
# turns ("verify@ref"), and each way's ratio is to its own run with it.
#
#   bench/slow_stick_drive.sh [path/to/vantrel-drive]
#   ROUNDS=3, WRITE_MBPS=10, READ_MBPS=10, FILES=60, WAYS="verify no-verify
#   workers1", FS=exfat (or fat32), FILE_KIB (every file about this size
#   instead), REFERENCE=path/to/another/vantrel-drive, WORK=/var/tmp
#   (sources and the image's backing file).
# Needs root, /dev/fuse, python3-fusepy, exfatprogs and exfat-fuse (dosfstools
# and fusefat); without them it says why and ends with 77.
set -euo pipefail

source "$(dirname "$0")/find_drive.sh"
skip() { echo "slow stick: skipped, $1"; exit 77; }
[ "$(id -u)" = 0 ] || skip "mounting and loop devices need root"
[ -c /dev/fuse ] || skip "no /dev/fuse"
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || skip "python3-fusepy is missing"
fs="${FS:-exfat}"
case "$fs" in
  exfat) tools=(mkfs.exfat mount.exfat-fuse) ;;
  fat32) tools=(mkfs.fat fusefat) ;;
  *) echo "unknown FS $fs (exfat fat32)" >&2; exit 2 ;;
esac
for tool in "${tools[@]}" losetup stdbuf; do
  command -v "$tool" >/dev/null || skip "$tool is missing (exfatprogs, exfat-fuse, dosfstools, fusefat, mount, coreutils)"
done
reference="${REFERENCE:-}"
[ -z "$reference" ] || [ -x "$reference" ] || { echo "REFERENCE $reference is no program" >&2; exit 2; }

rounds="${ROUNDS:-3}"
write_mbps="${WRITE_MBPS:-10}"
read_mbps="${READ_MBPS:-10}"
files="${FILES:-60}"
read -r -a ways <<<"${WAYS:-verify no-verify workers1}"
for way in "${ways[@]}"; do
  case "$way" in verify | no-verify | workers1 | again) ;; *) echo "unknown way $way (verify no-verify workers1 again)" >&2; exit 2 ;; esac
done

work="$(mktemp -d "${WORK:-/var/tmp}/vantrel-stick.XXXXXX")"
backing="$work/backing"  # the image's file, as the stick's flash
throttled="$work/throttled"  # the same, at the stick's speed
stick="$work/stick"  # the exFAT file system on it
mkdir "$backing" "$throttled" "$stick"
loop=""
stick_pid=""
unmount_stick() {
  if mountpoint -q "$stick" 2>/dev/null; then umount "$stick" || umount -l "$stick"; fi
  if [ -n "$loop" ]; then losetup -d "$loop" || true; loop=""; fi
}
cleanup() {
  unmount_stick
  if mountpoint -q "$throttled" 2>/dev/null; then umount "$throttled" || umount -l "$throttled"; fi
  [ -n "$stick_pid" ] && wait "$stick_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

now() { echo "${EPOCHREALTIME/,/.}"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

/usr/bin/python3 "$here/slow_stick.py" "$backing" "$throttled" --write-mbps "$write_mbps" --read-mbps "$read_mbps" &
stick_pid=$!
for _ in $(seq 100); do mountpoint -q "$throttled" && break; sleep 0.1; done
mountpoint -q "$throttled" || { echo "slow_stick.py did not mount" >&2; exit 1; }

# Music-like sources: sizes spread around 5 MiB, random content.
mkdir "$work/src"
for ((i = 1; i <= files; i++)); do
  if [ -n "${FILE_KIB:-}" ]; then
    bytes=$((FILE_KIB * 1024 + RANDOM % 1024))
  else
    bytes=$(((3 << 20) + RANDOM * 128 + (RANDOM % 3) * (1 << 20)))
  fi
  head -c "$bytes" /dev/urandom >"$work/src/$(printf '%02d' "$i") Track.mp3"
done
find "$work/src" -type f | sort >"$work/src.list"
total_mib="$(du -sm "$work/src" | cut -f1)"
sync

# A fresh 1 GiB stick: formatted at full speed on the backing file, then
# seen through the throttle.
fresh_stick() {
  unmount_stick
  rm -f "$backing/stick.img"
  truncate -s 1G "$backing/stick.img"
  loop="$(losetup -f --show "$throttled/stick.img")"
  if [ "$fs" = exfat ]; then
    mkfs.exfat "$backing/stick.img" >/dev/null
    mount.exfat-fuse -o noatime "$loop" "$stick" 2>/dev/null
  else
    mkfs.fat -F 32 "$backing/stick.img" >/dev/null
    fusefat "$loop" "$stick" -o rw+ 2>/dev/null
    for _ in $(seq 100); do mountpoint -q "$stick" && break; sleep 0.1; done
  fi
}

# One run; appends its copy phase and read-back seconds to WAY.copy and
# WAY.back (WAY@ref with the reference drive).
run() {  # way [ref]
  local way="$1" program="$drive" args=() start checking="" line end
  case "$way" in
    no-verify | again) args=(--no-verify) ;;
    workers1) args=(--workers 1) ;;
  esac
  if [ -n "${2:-}" ]; then
    program="$reference"
    way="$way@ref"
  fi
  fresh_stick
  if [ "${way%@ref}" = again ]; then
    "$program" --dest "$stick" --medium 1 --seed 1 --from "$work/src.list" "${args[@]}" >/dev/null
  fi
  start="$(now)"
  while IFS= read -r line; do
    echo "$line" >>"$work/drive.out"
    [ "$line" = "Status: Prüfe die Kopien" ] && checking="$(now)"
  done < <(stdbuf -oL "$program" --dest "$stick" --medium 1 --seed 1 --from "$work/src.list" "${args[@]}")
  end="$(now)"
  grep -q "^copied $files, deselected 0, failed 0," "$work/drive.out" \
    || { echo "vantrel-drive did not copy everything ($way):" >&2; cat "$work/drive.out" >&2; exit 1; }
  : >"$work/drive.out"
  [ -n "$checking" ] || checking="$end"
  awk -v s="$start" -v e="$checking" 'BEGIN { printf "%.3f\n", e - s }' >>"$work/$way.copy"
  awk -v s="$checking" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }' >>"$work/$way.back"
}

: >"$work/drive.out"
for way in "${ways[@]}"; do : >"$work/$way.copy"; : >"$work/$way.back"; : >"$work/$way@ref.copy"; : >"$work/$way@ref.back"; done
for ((r = 0; r < rounds; r++)); do
  for ((k = 0; k < ${#ways[@]}; k++)); do
    way="${ways[$(((k + r) % ${#ways[@]}))]}"  # the turn order rotates
    if [ -z "$reference" ]; then
      run "$way"
    elif ((r % 2 == 0)); then
      run "$way"; run "$way" ref
    else
      run "$way" ref; run "$way"
    fi
  done
done
unmount_stick

driver="exFAT (exfat-fuse"
[ "$fs" = fat32 ] && driver="FAT32 (fusefat"
echo "$files files, $total_mib MiB, onto $driver, loop device) on a stick of $write_mbps MB/s" \
  "writes, $read_mbps MB/s reads; medians of $rounds rounds, $(nproc) cores, $(uname -r)"
shown=("${ways[@]}")
[ -n "$reference" ] && shown=($(for way in "${ways[@]}"; do echo "$way" "$way@ref"; done))
for way in "${shown[@]}"; do
  # Against the defaults, or with a reference against the same way with it.
  ref="${ways[0]}"
  [ -n "$reference" ] && ref="${way%@ref}@ref"
  c="$(median <"$work/$way.copy")"
  b="$(median <"$work/$way.back")"
  rc="$(paste "$work/$way.copy" "$work/$ref.copy" | awk '{ print $1 / $2 }' | median)"
  awk -v w="$way" -v c="$c" -v b="$b" -v rc="$rc" -v ref="$ref" \
    -v all="$(paste -d/ "$work/$way.copy" "$work/$way.back" | tr '\n' ' ')" \
    'BEGIN { printf "  %-9s copy phase %7.2f s (%4.2f x %s)   read-back %6.2f s   runs (copy/read-back): %s\n",
             w, c, rc, ref, b, all }'
done
