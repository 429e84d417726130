#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh and proves that it
# installs and runs: lintian finds no error or warning, the file list is
# exactly the program's, the metainfo validates, every library the program
# links comes from a package it depends on, apt accepts it (dry run), and the
# program unpacked into a staging root starts under Xvfb, opens its help on
# F1 and closes cleanly.
#
# The Release build behind the package (BUILD_TESTING off) is configured with
# GoogleTest, Google Benchmark, Qt Test and X11 disabled, and must not have
# looked for xvfb-run, xdotool, windres or desktop-file-validate: a test-only
# dependency that leaks out of BUILD_TESTING fails here.
#
# Usage: tests/package/install_test.sh [xwindow helper]
#   (default: build/default/tests/app/xwindow, built if missing)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

fail() { echo "FAIL: $*" >&2; exit 1; }

# owner_of FILE: the package that ships it, by its own path or (merged /usr)
# the path it resolves to.
owner_of() {
    local p o
    for p in "$1" "$(readlink -f "$1")"; do
        o=$(dpkg -S "$p" 2>/dev/null | head -n 1 | cut -d: -f1)
        [ -n "$o" ] && { echo "$o"; return; }
    done
    fail "no package ships $1"
}

# --- the build needs no test tools ---
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
./scripts/setup.sh --package
cmake --preset release \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON >/dev/null
./scripts/package.sh
deb=$(ls "$root"/build/release/vantrel_*_amd64.deb)
[ "$(echo "$deb" | wc -l)" = 1 ] || fail "more than one package: $deb"
cache=build/release/CMakeCache.txt
for tool in XVFB_RUN XDOTOOL VANTREL_WINDRES VANTREL_DESKTOP_FILE_VALIDATE; do
    ! grep -q "^$tool:" "$cache" || fail "the build without tests looked for $tool"
done
tests=$(find build/release -type f -executable \( -name 'tst_*' -o -name 'vantrel_*' -o -name 'vantrel-drive' -o -name xwindow \))
[ -z "$tests" ] || fail "the build without tests built: $tests"

# --- the package itself ---
lintian --fail-on error,warning "$deb" || fail "lintian"

version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "vantrel_${version}_amd64.deb" ] || fail "file name $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = vantrel ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "section"
[ "$(dpkg-deb -f "$deb" Recommends)" = "libchm1, qt6-translations-l10n" ] || fail "Recommends: $(dpkg-deb -f "$deb" Recommends)"
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
grep -qx qt6-qpa-plugins <<<"$depends" || fail "no dependency on the Qt platform plugins"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/root
dpkg-deb -x "$deb" "$stage"

expected="usr/bin/vantrel
usr/share/applications/vantrel.desktop
usr/share/doc/vantrel/changelog.gz
usr/share/doc/vantrel/copyright
usr/share/icons/hicolor/128x128/apps/vantrel.png
usr/share/icons/hicolor/16x16/apps/vantrel.png
usr/share/icons/hicolor/256x256/apps/vantrel.png
usr/share/icons/hicolor/32x32/apps/vantrel.png
usr/share/icons/hicolor/48x48/apps/vantrel.png
usr/share/man/man1/vantrel.1.gz
usr/share/metainfo/io.github.vantrel.Vantrel.metainfo.xml
usr/share/vantrel/Vantrel.chm
usr/share/vantrel/Vantrel_de.chm"
got=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$expected" ] || fail "file list differs:
$(diff <(echo "$expected") <(echo "$got"))"

metainfo=$stage/usr/share/metainfo/io.github.vantrel.Vantrel.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo is not at version $version"
zcat "$stage/usr/share/doc/vantrel/changelog.gz" >"$work/changelog"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$changelog_version" = "$version" ] || fail "changelog is at $changelog_version, package at $version"

# Every library the program needs resolves, and each one it names itself
# comes from a package it depends on.
program=$stage/usr/bin/vantrel
libraries=$(ldd "$program")
! grep -q "not found" <<<"$libraries" || fail "unresolved libraries:
$libraries"
for needed in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(awk -v n="$needed" '$1 == n { print $3 }' <<<"$libraries")
    [ -n "$path" ] || fail "$needed is not resolved"
    owner=$(owner_of "$path")
    grep -qx "$owner" <<<"$depends" || fail "$needed comes from $owner, which is not in Depends"
done

# The README's install line resolves, as a dry run that changes nothing.
apt-get install --simulate "$deb" >/dev/null || fail "apt-get cannot install the package"

# --- it runs ---
xwindow=${1:-$root/build/default/tests/app/xwindow}
if [ ! -x "$xwindow" ]; then
    ./scripts/setup.sh
    cmake --preset default >/dev/null
    cmake --build --preset default --target xwindow
fi
# From an empty folder, so the help file can only be the unpacked one.
cd "$stage"
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$root/tests/help/f1_in_program.sh" "$program" "$xwindow" || fail "the unpacked program"
echo "PASS: $(basename "$deb") installs and runs"
