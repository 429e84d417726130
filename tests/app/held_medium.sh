# Sourced by the window tests that need a medium they can hold still: a
# 160 MiB exFAT image through exfat-fuse on a loop device, mounted at
# $medium. The FUSE daemon runs in the foreground as $fuse, so SIGSTOP holds
# every write to the medium. Skips (exit 77) without root, /dev/fuse or the
# exFAT tools; the EXIT trap unmounts and removes everything, the program too.
# Needs xsession.sh first (fail, $pid, $log).

[ "$(id -u)" = 0 ] || { echo "SKIP: needs root to mount the exFAT image"; exit 77; }
[ -c /dev/fuse ] || { echo "SKIP: no /dev/fuse"; exit 77; }
command -v mount.exfat-fuse >/dev/null && command -v mkfs.exfat >/dev/null \
    || { echo "SKIP: exfat-fuse or mkfs.exfat missing"; exit 77; }

work=$(mktemp -d)
medium=$work/medium
fuse=
loop=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    if [ -n "$fuse" ]; then
        kill -CONT "$fuse" 2>/dev/null
        fusermount -u "$medium" 2>/dev/null
        wait "$fuse" 2>/dev/null
    fi
    [ -n "$loop" ] && losetup -d "$loop"
    rm -rf "$work" "$log"
}
trap cleanup EXIT

mkdir "$medium"
truncate -s 160M "$work/exfat.img"
mkfs.exfat "$work/exfat.img" >/dev/null || fail "mkfs.exfat failed"
loop=$(losetup -f --show "$work/exfat.img") || { echo "SKIP: no loop device"; exit 77; }
# -d keeps the daemon in the foreground, so $! is the process to hold still.
mount.exfat-fuse -d "$loop" "$medium" >/dev/null 2>&1 &
fuse=$!
timeout 30 bash -c "until mountpoint -q '$medium'; do sleep 0.1; done" || fail "the exFAT image did not mount"

# Sets copies to the number of files below the sources' folder on the
# medium, failing on any that is not a whole copy of a source (a stray
# temporary, a half-written copy).
check_copies() {
    local copy name
    copies=0
    while IFS= read -r -d '' copy; do
        name=$(basename "$copy")
        [[ "$name" =~ ^[0-9]{3}_(t[0-9]+\.bin)$ ]] || fail "stray file on the medium: ${copy#"$medium"/}"
        cmp -s "$copy" "$medium/${BASH_REMATCH[1]}" || fail "incomplete copy: ${copy#"$medium"/}"
        copies=$((copies + 1))
    done < <(find "$medium" -mindepth 2 -type f -print0)
}
