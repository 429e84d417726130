#!/usr/bin/env bash
# Installs the Debian packages Vantrel needs, for the chosen use:
#   setup.sh --runtime   build and run the program (BUILD_TESTING=OFF)
#   setup.sh --package   that, and build and check the Debian package
#   setup.sh             everything: also the tests, the benchmarks and the
#                        Windows build, its installer and its tests under Wine
# Safe to run again: it does nothing when everything is present.
set -euo pipefail

# Compiler, Qt (its -dev package brings the OpenGL headers its CMake files
# want), a font, fontconfig's headers (the program reads the font
# configuration early, see app/StartupWarmUp.h), chmcmd (fp-utils) for the
# help file and chmlib for reading it at run time; Qt's translation tools
# (lrelease, and qt6-tools-dev for their CMake functions) build the
# catalogues, and Qt's own catalogue (qt6-translations-l10n) gives Qt's texts
# in the user's language. chmlib's few entry points
# are declared in help/, so its -dev package is not needed. xxHash hashes
# every copy for the read-back (the Windows build takes its header too).
runtime=(
  cmake g++ make
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins fonts-dejavu-core libfontconfig-dev
  qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
  libchm1 fp-utils libxxhash-dev
)
# dpkg-shlibdeps and file (used by CPack), lintian and appstreamcli.
package=(
  dpkg-dev file lintian appstream
)
# GoogleTest (libgtest-dev brings its sources), Google Benchmark, the X tests
# (xclip reads a message box's text that Ctrl+C copied),
# the media tests' FUSE drivers and mkfs tools (ntfs-3g tells NTFS through
# FUSE from exFAT), fusepy for the tests' own
# FUSE file system, the locale and resource tests,
# rsync, one of the peers bench/copy_vs_peers.sh compares with, the
# session bus the start-up benchmark gives the programs it starts (and on
# which the launcher-entry test listens), the
# accessibility bus with the Python client through which a test looks at the
# window as a screen reader does, the disk service and udev that the safe
# removal is tested against (on a bus of the test's own), and the format and
# fault checkers of scripts/check-code.sh.
tests=(
  libgtest-dev libbenchmark-dev
  xvfb xauth xdotool xclip libx11-dev desktop-file-utils
  exfat-fuse exfatprogs fusefat dosfstools ntfs-3g fuse3 e2fsprogs mount python3-fusepy
  locales
  binutils-mingw-w64-x86-64
  rsync dbus-daemon dbus-bin
  udisks2 udev
  at-spi2-core python3-pyatspi
  clang-format clang-tidy
)

# The locales the window's tests run in (tests/l10n: the German and the
# English face), generated from the locales package.
test_locales=(de_DE.UTF-8 en_US.UTF-8)

# Vantrel cross-built for Windows and run under Wine (scripts/test_windows.sh,
# scripts/build-windows.sh); GoogleTest from libgtest-dev's sources, Qt for
# Windows from scripts/windows-qt.sh, the installer from nsis (makensis).
windows=(
  g++-mingw-w64-x86-64-posix wine wine64 nsis
)

case "${1:-}" in
  --runtime) packages=("${runtime[@]}") ;;
  --package) packages=("${runtime[@]}" "${package[@]}") ;;
  "") packages=("${runtime[@]}" "${package[@]}" "${tests[@]}" "${windows[@]}") ;;
  *) echo "usage: $0 [--runtime | --package]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
missing_locales=()
if [ -z "${1:-}" ]; then
  for l in "${test_locales[@]}"; do
    # locale -a writes "de_DE.utf8" for de_DE.UTF-8.
    locale -a 2>/dev/null | grep -qix "${l%.UTF-8}.utf8" || missing_locales+=("$l")
  done
fi
[ ${#missing[@]} -eq 0 ] && [ ${#missing_locales[@]} -eq 0 ] && exit 0

line="DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  [ ${#missing[@]} -eq 0 ] || { echo "Missing packages. Run as root:" >&2; echo "  apt-get update && $line" >&2; }
  [ ${#missing_locales[@]} -eq 0 ] || echo "Missing locales ${missing_locales[*]}: enable them in /etc/locale.gen and run locale-gen as root" >&2
  exit 1
fi
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -q
  eval "$line" </dev/null
fi
for l in "${missing_locales[@]}"; do
  if grep -q "^# *$l UTF-8" /etc/locale.gen; then
    sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
  else
    echo "$l UTF-8" >>/etc/locale.gen
  fi
done
[ ${#missing_locales[@]} -eq 0 ] || locale-gen
