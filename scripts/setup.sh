#!/usr/bin/env bash
# Installs the Debian packages Vantrel needs to build, run and test.
# Safe to run again: it does nothing when everything is present.
set -euo pipefail

packages=(
  cmake g++ make
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev fonts-dejavu-core
  libgtest-dev googletest libbenchmark-dev
  xvfb xauth xdotool libx11-dev desktop-file-utils
  exfat-fuse exfatprogs fusefat dosfstools fuse3
  libchm1 libchm-dev fp-utils locales
  binutils-mingw-w64-x86-64
)

# windows: the copy job, its tests and vantrel-drive cross-built for Windows
# and run under Wine (scripts/test_windows.sh); GoogleTest from googletest's
# sources above.
windows_packages=(
  g++-mingw-w64-x86-64-posix wine wine64
)
packages+=("${windows_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get update && $line" >&2
  exit 1
fi
apt-get update -q
eval "$line" </dev/null
