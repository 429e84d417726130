#!/usr/bin/env bash
# Times vantrel-drive against cp, rsync and a tar pipe on the same generated
# files, in one run, and prints each peer's time as a ratio to the driver's.
#
# Every contender copies into a fresh destination and is followed by sync:
# the clock stops when the data is on the medium, which the driver's own
# flush also waits for. The driver's own time and the sync after it are
# also shown apart: that sync should find nothing left to write. All of them keep content, permission bits and
# modification times:
#   cp      cp -r --preserve=mode,timestamps SRC/. DEST/
#   rsync   rsync -a SRC/ DEST/
#   tar     tar -C SRC -cf - . | tar -C DEST -xf -
# The driver copies into Disk001 of a Blu-ray-sized medium, so everything
# fits one disk folder, as the peers' single tree does.
#
# Workloads (the destination's file system in brackets):
#   100,000 x 4 KiB   [same as the sources]
#   1,000 x 5 MiB     [same as the sources]
#   100,000 x 4 KiB   [tmpfs]
#   10,000 x 4 KiB    [exFAT image through exfat-fuse; needs root and /dev/fuse]
# Runs are taken in turns (driver, cp, rsync, tar, driver, ...) so that load
# from elsewhere spreads evenly; medians of ROUNDS runs, and the median of
# the ratios within each round. The aims: the driver no slower than the best
# of cp and the tar pipe on small files, no slower than cp on big ones.
#
#   bench/copy_vs_peers.sh [path/to/vantrel-drive]
#   ROUNDS=3 by default; ONLY="small big tmpfs exfat" picks workloads;
#   CONTENDERS="drive cp rsync tar" picks the contenders and their turn order;
#   WORK=/some/folder puts sources and destinations there (default /tmp);
#   NO_VERIFY=1 runs the driver with --no-verify (no read-back after the
#   flush), to see what the read-back costs.
set -euo pipefail

source "$(dirname "$0")/find_drive.sh"
for tool in rsync tar cp; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install $tool)" >&2; exit 2; }
done
rounds="${ROUNDS:-3}"
only="${ONLY:-small big tmpfs exfat}"
read -r -a contenders <<<"${CONTENDERS:-drive cp rsync tar}"
for name in "${contenders[@]}"; do
  case "$name" in drive | cp | rsync | tar) ;; *) echo "unknown contender $name (drive cp rsync tar)" >&2; exit 2 ;; esac
done
[[ " ${contenders[*]} " == *" drive "* ]] || { echo "CONTENDERS must include drive: the ratios are to its time" >&2; exit 2; }

work="$(mktemp -d "${WORK:-/tmp}/vantrel-bench.XXXXXX")"
mnt="$work/mnt"
loop=""
cleanup() {
  mountpoint -q "$mnt" 2>/dev/null && umount "$mnt"
  [ -n "$loop" ] && losetup -d "$loop"
  rm -rf "$work"
}
trap cleanup EXIT

now() { echo "${EPOCHREALTIME/,/.}"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# An empty destination of the workload's kind, made outside the clock.
fresh_dest() {  # kind
  case "$1" in
    disk)
      rm -rf "$work/dest" && mkdir "$work/dest" && sync
      dest="$work/dest" ;;
    tmpfs)
      mountpoint -q "$mnt" && umount "$mnt"
      mkdir -p "$mnt" && mount -t tmpfs -o size=2g,nr_inodes=400k vantrel-bench "$mnt"
      dest="$mnt" ;;
    exfat)
      mountpoint -q "$mnt" && umount "$mnt"
      mkfs.exfat -c 4K "$work/exfat.img" >/dev/null
      mkdir -p "$mnt" && mount.exfat-fuse -o noatime "$loop" "$mnt" 2>/dev/null
      dest="$mnt" ;;
  esac
}

# Runs one contender; prints its seconds.
timed() {  # name, src folder, dest folder
  local name="$1" src="$2" dest="$3" start end
  start="$(now)"
  case "$name" in
    drive)
      "$drive" --dest "$dest" --medium 6 --seed 1 --from "$src.list" ${NO_VERIFY:+--no-verify} >"$work/drive.out"
      # The driver's own end and the sync after it, apart: the driver's
      # flush promises the data is on the medium at its end, so a sync after
      # it that takes long means the promise was broken.
      local own sync_end
      own="$(now)"
      sync
      sync_end="$(now)"
      awk -v s="$start" -v e="$own" 'BEGIN { printf "%.4f\n", e - s }' >>"$work/drive.own"
      awk -v s="$own" -v e="$sync_end" 'BEGIN { printf "%.4f\n", e - s }' >>"$work/drive.sync" ;;
    cp) cp -r --preserve=mode,timestamps "$src"/. "$dest"/ && sync ;;
    rsync) rsync -a "$src"/ "$dest"/ && sync ;;
    tar) tar -C "$src" -cf - . | tar -C "$dest" -xf - && sync ;;
  esac
  end="$(now)"
  if [ "$name" = drive ]; then
    grep -q "^copied $(wc -l <"$src.list"), deselected 0, failed 0," "$work/drive.out" \
      || { echo "vantrel-drive did not copy everything:" >&2; cat "$work/drive.out" >&2; exit 1; }
  fi
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f\n", e - s }'
}

measure() {  # label, src folder, destination kind
  local label="$1" src="$2" kind="$3" name
  find "$src" -type f | sort >"$src.list"
  for name in "${contenders[@]}"; do : >"$work/$name.times"; done
  : >"$work/drive.own"
  : >"$work/drive.sync"
  for ((r = 1; r <= rounds; r++)); do
    for name in "${contenders[@]}"; do
      fresh_dest "$kind"
      timed "$name" "$src" "$dest" >>"$work/$name.times"
    done
  done
  fresh_dest "$kind"
  echo "$label"
  local d
  d="$(median <"$work/drive.times")"
  for name in "${contenders[@]}"; do
    local m r
    m="$(median <"$work/$name.times")"
    # The same ratio taken within each round, where both ran under the same
    # load, then the median of those: less moved by load that comes and goes.
    r="$(paste "$work/drive.times" "$work/$name.times" | awk '{ print $1 / $2 }' | median)"
    awk -v n="$name" -v m="$m" -v d="$d" -v r="$r" -v all="$(sort -g "$work/$name.times" | tr '\n' ' ')" \
      'BEGIN { printf "  %-6s median %8.3f s   driver / %-6s %5.2f (per round %5.2f)   runs: %s\n", n, m, n, d / m, r, all }'
  done
  awk -v o="$(median <"$work/drive.own")" -v s="$(median <"$work/drive.sync")" \
    'BEGIN { printf "  driver alone median %8.3f s, the sync after it median %6.3f s\n", o, s }'
}

# 4 KiB files in one folder: the driver puts every copy into Disk001, so the
# peers get a destination folder of the same size (directory look-ups grow
# with it, on exFAT steeply).
make_small() {  # folder, count
  mkdir -p "$1"
  head -c $(($2 * 4096)) /dev/urandom | split -b 4096 -a 6 -d - "$1/f"
}

echo "median of $rounds runs each, $(nproc) cores, $(uname -r), $(stat -f -c %T "$work") under $work"
echo "$(cp --version | head -1); $(rsync --version | head -1); $(tar --version | head -1)"
for w in $only; do
  case "$w" in
    small)
      make_small "$work/small" 100000 && sync
      measure "100,000 x 4 KiB, to the same file system" "$work/small" disk ;;
    big)
      mkdir "$work/big"
      head -c $((1000 * 5 * 1024 * 1024)) /dev/urandom | split -b $((5 * 1024 * 1024)) -a 3 -d - "$work/big/f"
      sync
      measure "1,000 x 5 MiB, to the same file system" "$work/big" disk
      rm -rf "$work/big" ;;
    tmpfs)
      [ "$(id -u)" = 0 ] || { echo "100,000 x 4 KiB to tmpfs: skipped, mounting needs root"; continue; }
      [ -d "$work/small" ] || { make_small "$work/small" 100000 && sync; }
      measure "100,000 x 4 KiB, to tmpfs" "$work/small" tmpfs ;;
    exfat)
      if [ "$(id -u)" != 0 ] || [ ! -e /dev/fuse ] || ! command -v mount.exfat-fuse >/dev/null; then
        echo "10,000 x 4 KiB to exFAT: skipped, needs root, /dev/fuse, exfat-fuse and exfatprogs"; continue
      fi
      make_small "$work/small10k" 10000 && sync
      truncate -s 256M "$work/exfat.img"
      loop="$(losetup -f --show "$work/exfat.img")"
      measure "10,000 x 4 KiB, to an exFAT image (exfat-fuse)" "$work/small10k" exfat ;;
    *) echo "unknown workload $w (small big tmpfs exfat)" >&2; exit 2 ;;
  esac
done
