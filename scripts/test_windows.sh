#!/usr/bin/env bash
# Builds Vantrel for Windows with mingw-w64 (preset "windows", build/windows)
# and runs its tests under Wine: the copy job, its tests and vantrel-drive
# always; the window program, its window suite, the program run end to end
# and its installer when Qt for Windows is there (scripts/windows-qt.sh; the
# prebuilt copy in ../shared is unpacked here, a build from source is left to
# that script). Needs the "windows" package set of scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

# Wine needs an X display for any window, even for Qt's offscreen platform.
# One display of our own for the whole run: every Wine process of the prefix
# has to use the same one, and nothing shows up on a developer's desktop.
if [ -z "${VANTREL_WINDOWS_XVFB:-}" ]; then
  export VANTREL_WINDOWS_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
start=$(date +%s)

if ./scripts/windows-qt.sh --prebuilt >/dev/null; then
  echo "Qt for Windows: $(./scripts/windows-qt.sh --check)"
else
  echo "SKIPPED: the window program for Windows, its window suite and its installer:" \
       "no Qt for Windows. Run scripts/windows-qt.sh (it builds Qt from Debian's source," \
       "about an hour, once), then this script again."
fi

export WINEDEBUG=-all                      # no debug chatter
# No session bus: with dbus-x11 installed, Wine would start one for the
# prefix and write it into the developer's ~/.dbus.
export DBUS_SESSION_BUS_ADDRESS=disabled:
# No Mono or Gecko install prompts; and no menu builder, which would turn
# the prefix's Start-menu entries (the installer's among them) into .desktop
# files and icons in the developer's own ~/.local/share.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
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
