#!/usr/bin/env bash
# Runs an accessibility test program in a session bus of its own with the
# accessibility bus (at-spi2-core) and a private runtime folder, so tests that
# run at the same time do not share a bus. Skips (77) with the reason when a
# piece is missing or the accessibility bus does not start.
# Usage: atspi_test.sh <test program> <walker script>   (under an X server)
set -uo pipefail
skip() { echo "SKIP: $*"; exit 77; }

if [ -z "${VANTREL_ATSPI_SESSION:-}" ]; then
    command -v dbus-run-session >/dev/null || skip "dbus-run-session is missing (dbus-daemon)"
    command -v dbus-send >/dev/null || skip "dbus-send is missing (dbus-bin)"
    # Debian's Python, where python3-pyatspi is, not one earlier on the PATH.
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is missing"
    ls /usr/libexec/at-spi-bus-launcher >/dev/null 2>&1 || skip "at-spi-bus-launcher is missing (at-spi2-core)"
    runtime=$(mktemp -d)
    trap 'rm -rf "$runtime"' EXIT
    chmod 700 "$runtime"
    XDG_RUNTIME_DIR=$runtime VANTREL_ATSPI_SESSION=1 dbus-run-session -- "$0" "$@" 2> >(grep -v 'Failed to set fd limit' >&2)
    exit $?
fi

# Asking for the accessibility bus's address starts it.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1 \
    || skip "the accessibility bus (org.a11y.Bus) did not start"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export VANTREL_ATSPI_WALKER=$2 VANTREL_ATSPI_PYTHON=/usr/bin/python3
exec "$1"
