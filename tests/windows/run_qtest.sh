#!/usr/bin/env bash
# Runs a Qt Test program under Wine and shows its output: Wine hands a
# program's console output to no pipe that CTest reads, so it goes to a file.
#   run_qtest.sh <wine> <test.exe> [test functions...]
set -uo pipefail
wine="$1"; exe="$2"; shift 2
out="$(mktemp /tmp/vantrel-qtest.XXXXXX.txt)"
trap 'rm -f "$out"' EXIT
# Wine's Z: is the Linux root.
"$wine" "$exe" -o "Z:${out//\//\\}",txt "$@" </dev/null >/dev/null 2>&1
status=$?
cat "$out"
if [ ! -s "$out" ]; then
  echo "no output from $exe (exit status $status)"
  [ $status -ne 0 ] || status=1
fi
exit $status
