#!/usr/bin/env bash
# Times vantrel-drive against cp on the same generated files, in one run:
#   64 files of 16 MiB, and 20,000 files of 4 KiB.
# The job ends by writing everything to the medium, so the fair comparison is
# "cp -r --preserve=mode,timestamps" followed by sync: the same work (content,
# permission bits, modification time, on the medium). Prints the ratio driver
# time / cp time (median of ROUNDS runs each, taken in turns so that load from
# elsewhere spreads evenly); the aims are 1.05 for the big and 1.15 for the
# small files.
#
#   bench/copy_vs_cp.sh [path/to/vantrel-drive]      ROUNDS=5 by default
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
drive="${1:-}"
if [ -z "$drive" ]; then
  for candidate in "$here/../build/default/bench/vantrel-drive" "$here"/../build/*/bench/vantrel-drive; do
    [ -x "$candidate" ] && { drive="$candidate"; break; }
  done
fi
[ -x "$drive" ] || { echo "vantrel-drive not found; build target vantrel-drive or pass its path" >&2; exit 2; }
rounds="${ROUNDS:-5}"

work="$(mktemp -d /tmp/vantrel-bench.XXXXXX)"
trap 'rm -rf "$work"' EXIT

now() { echo "${EPOCHREALTIME/,/.}"; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs one contender into a fresh, empty destination; prints its seconds.
timed() {  # name, src folder, dest folder
  local name="$1" src="$2" dest="$3" start end
  rm -rf "$dest" && mkdir "$dest" && sync
  case "$name" in
    drive)
      start="$(now)"
      "$drive" --dest "$dest" --medium 0 --seed 1 --from "$src.list" >"$work/drive.out"
      end="$(now)"
      grep -q "^copied $(wc -l <"$src.list"), deselected 0, failed 0," "$work/drive.out" \
        || { echo "vantrel-drive did not copy everything:" >&2; cat "$work/drive.out" >&2; exit 1; } ;;
    cp-sync)
      start="$(now)"; cp -r --preserve=mode,timestamps "$src"/. "$dest"/ && sync; end="$(now)" ;;
  esac
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

measure() {  # label, src folder
  local label="$1" src="$2" name
  find "$src" -type f | sort >"$src.list"
  for name in drive cp-sync; do : >"$work/$name.times"; done
  for ((r = 1; r <= rounds; r++)); do
    for name in drive cp-sync; do
      timed "$name" "$src" "$work/dest" >>"$work/$name.times"
    done
  done
  rm -rf "$work/dest"
  local d c
  d="$(median <"$work/drive.times")"
  c="$(median <"$work/cp-sync.times")"
  echo "$label"
  for name in drive cp-sync; do
    printf '  %-12s %s\n' "$name" "$(sort -g "$work/$name.times" | tr '\n' ' ')"
  done
  awk -v d="$d" -v c="$c" 'BEGIN {
    printf "  median: driver %.3f s, cp -r --preserve=mode,timestamps + sync %.3f s\n", d, c
    printf "  ratio driver / (cp + sync): %.2f\n", d / c }'
}

echo "generating files in $work ..."
mkdir "$work/big" "$work/small"
head -c $((64 * 16 * 1024 * 1024)) /dev/urandom | split -b $((16 * 1024 * 1024)) -a 2 -d - "$work/big/f"
head -c $((20000 * 4096)) /dev/urandom | split -b 4096 -a 5 -d - "$work/small/f"
sync

echo "median of $rounds runs each, $(nproc) cores, $(uname -r), $(cp --version | head -1)"
measure "64 x 16 MiB" "$work/big"
measure "20,000 x 4 KiB" "$work/small"
