#!/usr/bin/env bash
# Runs a Qt Test program under Wine and shows its output: Wine hands a
# program's console output to no pipe that CTest reads, so it goes to a file.
#   run_qtest.sh <wine> <test.exe> <Qt for Windows> [<DLL folder>...] [-- <test arguments>]
# The Qt DLLs and the other folders' DLLs are found through WINEPATH, Qt's
# plugins through QT_PLUGIN_PATH.
set -uo pipefail
wine="$1"; exe="$2"; qt="$3"; shift 3
# Wine's Z: is the Linux root.
windows_path() { local p="Z:$1"; echo "${p//\//\\}"; }
WINEPATH="$(windows_path "$qt/bin")"
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  WINEPATH="$WINEPATH;$(windows_path "$1")"
  shift
done
[ "${1:-}" != -- ] || shift
export WINEPATH
export QT_PLUGIN_PATH="$(windows_path "$qt/plugins")"

out="$(mktemp /tmp/vantrel-qtest.XXXXXX.txt)"
trap 'rm -f "$out"' EXIT
"$wine" "$exe" -o "$(windows_path "$out")",txt "$@" </dev/null >/dev/null 2>&1
status=$?
cat "$out"
if [ ! -s "$out" ]; then
  echo "no output from $exe (exit status $status)"
  [ $status -ne 0 ] || status=1
fi
exit $status
