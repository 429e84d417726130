# Sourced by the benchmark scripts: sets drive to the vantrel-drive given as
# the first argument, else to the one a build of this tree made.
here="$(cd "$(dirname "$0")" && pwd)"
drive="${1:-}"
if [ -z "$drive" ]; then
  for candidate in "$here/../build/default/bench/vantrel-drive" "$here"/../build/*/bench/vantrel-drive; do
    [ -x "$candidate" ] && { drive="$candidate"; break; }
  done
fi
[ -x "$drive" ] || { echo "vantrel-drive not found; build target vantrel-drive or pass its path" >&2; exit 2; }
