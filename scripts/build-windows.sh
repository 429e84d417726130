#!/usr/bin/env bash
# Builds Vantrel for Windows and its installer:
#   build/windows/Vantrel-<version>-setup.exe     (NSIS; /S installs silently)
#   build/windows/Vantrel-<version>-portable.zip  (the same files, to unpack anywhere)
#   build/windows/bench/vantrel-drive.exe          (the copy job on a console)
# Sets up the "windows" packages of scripts/setup.sh, provides Qt for Windows
# (scripts/windows-qt.sh: the prebuilt copy in ../shared, or a build from
# Debian's source, about an hour, once), then builds the preset "windows".
# Tests are left to scripts/test_windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$(date +%s)
./scripts/setup.sh
./scripts/windows-qt.sh >/dev/null
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
cmake --preset windows
cmake --build --preset windows --target vantrel_installer vantrel-drive
version="$(sed -n 's/^project(Vantrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
for f in "build/windows/Vantrel-$version-setup.exe" "build/windows/Vantrel-$version-portable.zip" \
         build/windows/bench/vantrel-drive.exe; do
  [ -f "$f" ] || { echo "missing: $f" >&2; exit 1; }
  echo "$f"
done
echo "Windows build took $(($(date +%s) - start)) s"
