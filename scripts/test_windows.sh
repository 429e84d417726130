#!/usr/bin/env bash
# Builds the copy job, its tests and vantrel-drive for Windows with mingw-w64
# (preset "windows", build/windows) and runs them under Wine. Needs the
# "windows" package set of scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)

export WINEDEBUG=-all                      # no debug chatter
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko install prompts
export WINEARCH=win64
# A prefix of our own: a developer's ~/.wine stays untouched, and CI starts
# from a fresh one.
export WINEPREFIX="${VANTREL_WINEPREFIX:-$PWD/build/windows-wine}"
mkdir -p "$WINEPREFIX"

# The first Wine process of a prefix starts services that inherit its
# output; started inside CTest they would hold CTest's pipe open and every
# test would wait for them. So: a persistent server, and a warm-up run with
# its descriptors on /dev/null, before CTest.
share="$(mktemp -d /tmp/vantrel-unc.XXXXXX)"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$share"
}
trap cleanup EXIT
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1
echo "Wine prefix ready after $(($(date +%s) - start)) s"

# A UNC destination for the file-layer tests: Wine serves \\server\share
# from dosdevices/unc/server/share.
mkdir -p "$WINEPREFIX/dosdevices/unc/vantrel-test"
ln -sfn "$share" "$WINEPREFIX/dosdevices/unc/vantrel-test/share"
export VANTREL_TEST_UNC='\\vantrel-test\share'

export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --workflow --preset windows
echo "Windows part took $(($(date +%s) - start)) s"
