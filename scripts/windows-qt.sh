#!/usr/bin/env bash
# Provides Qt 6.4.2 for Windows (mingw-w64): Core, Gui, Widgets and Test as
# DLLs, the windows/offscreen/minimal platform plugins and the Vista style.
# Debian has no Qt for mingw, so either
#   - the prebuilt copy ../shared/windows/qt6-mingw-6.4.2.tar.xz (or
#     $VANTREL_QT_WINDOWS_ARCHIVE) is unpacked, which takes seconds, or
#   - Qt is cross-built from Debian's own qt6-base source package with the fix
#     in scripts/qt-6.4.2-windows-plugin-without-direct2d.patch: about an hour
#     on 2 cores, once.
# Either way the result is cached outside the build folders, in
# $VANTREL_QT_WINDOWS (default ~/.cache/vantrel/qt6-mingw-6.4.2), and reused.
# The last line printed is that folder.
#
#   windows-qt.sh              unpack or build when missing
#   windows-qt.sh --prebuilt   unpack when missing, never build (exit 1 when
#                              there is nothing to unpack)
#   windows-qt.sh --check      only say whether it is there (exit 1 when not)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
qt="${VANTREL_QT_WINDOWS:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrel/qt6-mingw-6.4.2}"
archive="${VANTREL_QT_WINDOWS_ARCHIVE:-$repo/../shared/windows/qt6-mingw-6.4.2.tar.xz}"
# Written last, so a cut-off unpack or build is never taken for a whole one.
stamp="$qt/.vantrel-complete"

if [ -f "$stamp" ]; then
  echo "$qt"
  exit 0
fi
if [ "${1:-}" = "--check" ]; then
  echo "No Qt for Windows in $qt; run scripts/windows-qt.sh" >&2
  exit 1
fi

mkdir -p "$(dirname "$qt")"
if [ -f "$archive" ]; then
  echo "Unpacking $archive into $qt" >&2
  work="$(mktemp -d "$(dirname "$qt")/unpack.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
  tar -xJf "$archive" -C "$work"
  rm -rf "$qt"
  mv "$work/qt6-mingw-6.4.2" "$qt"
  touch "$stamp"
  echo "$qt"
  exit 0
fi

if [ "${1:-}" = "--prebuilt" ]; then
  echo "No Qt for Windows in $qt and no prebuilt copy at $archive; scripts/windows-qt.sh builds it (about an hour, once)" >&2
  exit 1
fi

# --- Build from Debian's source ---
echo "No prebuilt Qt for Windows at $archive: building it from Debian's qt6-base source." >&2
echo "This takes about an hour on 2 cores, once; the result stays in $qt." >&2
needs=(dpkg-dev ninja-build cmake g++-mingw-w64-x86-64-posix qt6-base-dev-tools qt6-base-dev patch perl)
missing=()
for p in "${needs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# apt-get source needs deb-src entries; add ones that mirror the machine's deb
# entries (same mirrors and components), in a file of our own.
src_list=/etc/apt/sources.list.d/vantrel-deb-src.sources
needs_src=0
if ! apt-get source --print-uris qt6-base >/dev/null 2>&1; then
  needs_src=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $needs_src -eq 1 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Run as root once (to install ${missing[*]:-nothing} and add deb-src entries)." >&2
    exit 1
  fi
  if [ $needs_src -eq 1 ]; then
    {
      for f in /etc/apt/sources.list.d/*.sources; do
        [ "$f" = "$src_list" ] || [ ! -f "$f" ] || sed 's/^Types:.*/Types: deb-src/' "$f"
        echo
      done
      for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        grep -E '^deb ' "$f" | sed -E 's/^deb (\[[^]]*\] )?([^ ]+) ([^ ]+) (.*)$/\nTypes: deb-src\nURIs: \2\nSuites: \3\nComponents: \4/' || true
      done
    } > "$src_list"
  fi
  apt-get update -q
  [ ${#missing[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" </dev/null
fi

build_root="$(dirname "$qt")/qt-build"
rm -rf "$build_root"
mkdir -p "$build_root"
cd "$build_root"
# Debian's source as apt-get source unpacks it (with Debian's patches), plus our fix.
apt-get source --download-only qt6-base
dpkg-source -x qt6-base_*.dsc source >/dev/null
(cd source && patch -p1 < "$repo/scripts/qt-6.4.2-windows-plugin-without-direct2d.patch")

mkdir build
cd build
# -no-feature-tabletevent: the source has no wintab.h, and mingw has none.
../source/configure -prefix "$qt.part" -release -shared -xplatform win32-g++ -qt-host-path /usr \
  -nomake examples -nomake tests -no-dbus -no-opengl -no-icu -no-zstd -no-feature-sql \
  -no-feature-network -no-feature-xml -no-feature-concurrent -no-feature-printsupport \
  -no-feature-tabletevent -no-feature-direct2d -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre \
  -qt-harfbuzz -qt-freetype -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-compilers.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
cmake --build . --parallel "${VANTREL_QT_JOBS:-2}"
rm -rf "$qt.part"
cmake --install .
rm -rf "$qt"
mv "$qt.part" "$qt"
touch "$stamp"
cd /
rm -rf "$build_root"
echo "$qt"
