#!/usr/bin/env bash
# Times the gathering of vantrel-drive ("Hole Fileinfos": walk, measure, sort
# keys, pool) against `find -type f -printf '%s\n'`, which walks the same
# tree and reads every file's size, and prints the ratio of their times and
# the driver's peak memory per file.
#
# The tree is a collection as folders: Künstler NNNN/Album NN/NN Stück.flac,
# ten albums of ten tracks per artist, every file one byte (sparse, so a
# million of them take no blocks). The driver gets the tree's folder as its
# one selected entry, and its destination already holds Disk001 with a file
# in it: the question about earlier disk folders comes right after the
# gathering and is answered "Nein", so the run copies nothing.
#
#   bench/gather_vs_find.sh [path/to/vantrel-drive]
#   FILES="10000 100000 1000000" sizes of the trees (default all three);
#   ROUNDS=5 runs of each contender, taken in turns;
#   CORES=0,1 pins both contenders to those processors (taskset);
#   LOCALE=de_DE.UTF-8 the driver's collation (built with localedef into
#   a folder of the run when the system has no such locale; C for none);
#   WORK=/var/tmp where the trees are made and kept for the next run;
#   BEFORE=path/to/an/earlier/vantrel-drive is timed in the same turns too,
#   for a before and after under the same load.
set -euo pipefail

source "$(dirname "$0")/find_drive.sh"
for tool in find taskset localedef; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }
rounds="${ROUNDS:-5}"
sizes="${FILES:-10000 100000 1000000}"
locale_name="${LOCALE:-de_DE.UTF-8}"
cores="${CORES:-$(taskset -pc $$ | sed 's/.*: //')}"
keep="${WORK:-/var/tmp}"

run="$(mktemp -d /tmp/vantrel-gather.XXXXXX)"
trap 'rm -rf "$run"' EXIT
mkdir -p "$run/dest/Disk001" && echo earlier >"$run/dest/Disk001/001_earlier.flac"

if [ "$locale_name" != C ] && ! LC_ALL="$locale_name" locale 2>&1 | grep -q 'Cannot set'; then
  :  # installed
elif [ "$locale_name" != C ]; then
  base="${locale_name%%.*}"
  localedef -i "$base" -f UTF-8 "$run/$locale_name" >/dev/null 2>&1 \
    || { echo "cannot build $locale_name (Debian package locales)" >&2; exit 2; }
  export LOCPATH="$run"
fi

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The tree of count files (a multiple of 100), made once and kept.
make_tree() {  # count; prints the tree's folder
  local tree="$keep/vantrel-gather-$1"
  if [ ! -e "$tree/.complete" ]; then
    rm -rf "$tree"
    python3 - "$tree" "$1" <<'EOF'
import os, sys
tree, count = sys.argv[1], int(sys.argv[2])
for artist in range(count // 100):
    for album in range(10):
        folder = os.path.join(tree, f"Künstler {artist:04d}", f"Album {album:02d} – Größte Stücke")
        os.makedirs(folder)
        for track in range(10):
            fd = os.open(os.path.join(folder, f"{track + 1:02d} Stück Nummer {track + 1}.flac"),
                         os.O_WRONLY | os.O_CREAT, 0o644)
            os.ftruncate(fd, 1)
            os.close(fd)
EOF
    touch "$tree/.complete"
  fi
  echo "$tree"
}

# Runs one contender pinned to the cores; appends its seconds (wall, the
# process's whole life) and its peak resident KiB.
timed() {  # name, tree
  local out="$run/$1.out" start end program="$drive"
  start="${EPOCHREALTIME/,/.}"
  case "$1" in
    drive | before)
      [ "$1" = before ] && program="$BEFORE"
      LC_ALL="$locale_name" /usr/bin/time -f %M -o "$run/time" \
        taskset -c "$cores" "$program" --dest "$run/dest" --medium 7 --answer nein "$2" >"$out"
      grep -q '^Bestätigen: ' "$out" || { echo "vantrel-drive did not reach the question:" >&2; cat "$out" >&2; exit 1; } ;;
    find)
      /usr/bin/time -f %M -o "$run/time" taskset -c "$cores" find "$2" -type f -printf '%s\n' >"$out" ;;
  esac
  end="${EPOCHREALTIME/,/.}"
  awk -v s="$start" -v e="$end" -v m="$(tail -1 "$run/time")" 'BEGIN { printf "%.4f %d\n", e - s, m }' >>"$run/$1.times"
}

echo "median of $rounds runs each, in turns; cores $cores of $(nproc); LC_ALL=$locale_name for the driver;" \
  "$(stat -f -c %T "$keep") under $keep"
drivers="drive${BEFORE:+ before}"
for count in $sizes; do
  tree="$(make_tree "$count")"
  timed find "$tree"  # warm the caches
  for name in $drivers find; do : >"$run/$name.times"; done
  for ((r = 1; r <= rounds; r++)); do
    for name in $drivers find; do timed "$name" "$tree"; done
  done
  f="$(cut -d' ' -f1 "$run/find.times" | median)"
  find_peak="$(cut -d' ' -f2 "$run/find.times" | median)"
  for name in $drivers; do
    d="$(cut -d' ' -f1 "$run/$name.times" | median)"
    per_round="$(paste -d' ' "$run/$name.times" "$run/find.times" | awk '{ print $1 / ($3 > 0 ? $3 : 0.01) }' | median)"
    peak="$(cut -d' ' -f2 "$run/$name.times" | median)"
    awk -v n="$count" -v who="$name" -v d="$d" -v f="$f" -v r="$per_round" -v p="$peak" -v fp="$find_peak" 'BEGIN {
      printf "%8d files, %-6s %7.3f s, find %7.3f s, ratio %5.2f (per round %5.2f); ", n, who, d, f, d / f, r
      printf "peak %7.1f MiB (find %5.1f MiB), %6.0f bytes per file\n", p / 1024, fp / 1024, p * 1024 / n }'
  done
done
