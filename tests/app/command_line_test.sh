#!/usr/bin/env bash
# --help and --version answer on the terminal without a window system and end
# with 0; with no display to open, the program ends with one line naming the
# reason and exit code 1, not with Qt's plugin report and an abort.
# Usage: command_line_test.sh <vantrel> <version>
set -uo pipefail
vantrel=$1
version=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# No display at all, and the default platform: any window would abort.
nodisplay=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

for option in --help -h; do
    "${nodisplay[@]}" timeout 20 "$vantrel" "$option" >"$out/stdout" 2>"$out/stderr"
    rc=$?
    [ "$rc" = 0 ] || fail "$option exits with $rc: $(cat "$out/stderr")"
    grep -q '^Usage: vantrel' "$out/stdout" || fail "$option prints no usage: $(cat "$out/stdout")"
    grep -q -- '--version' "$out/stdout" || fail "$option does not name --version"
    [ ! -s "$out/stderr" ] || fail "$option writes to stderr: $(cat "$out/stderr")"
done

"${nodisplay[@]}" timeout 20 "$vantrel" --version >"$out/stdout" 2>"$out/stderr"
rc=$?
[ "$rc" = 0 ] || fail "--version exits with $rc: $(cat "$out/stderr")"
[ "$(head -n 1 "$out/stdout")" = "vantrel $version" ] || fail "--version says '$(head -n 1 "$out/stdout")'"
grep -q 'GPL version 3 or later' "$out/stdout" || fail "--version names no licence"
[ ! -s "$out/stderr" ] || fail "--version writes to stderr: $(cat "$out/stderr")"

# A display number nobody serves.
unused=
for n in $(seq 4711 4790); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { unused=$n; break; }
done
[ -n "$unused" ] || fail "no unused display number"

# check_no_display_named <what> <reason the line must name> <env...>
check_no_display_named() {
    local what=$1 reason=$2; shift 2
    env "$@" timeout 20 "$vantrel" >"$out/stdout" 2>"$out/stderr"
    local rc=$?
    [ "$rc" = 1 ] || fail "$what: exit code $rc, expected 1 ($(cat "$out/stderr"))"
    [ "$(wc -l <"$out/stderr")" = 1 ] || fail "$what: not one line: $(cat "$out/stderr")"
    grep -q "^vantrel: cannot open the window: .*$reason" "$out/stderr" \
        || fail "$what: says '$(cat "$out/stderr")', expected it to name '$reason'"
    [ ! -s "$out/stdout" ] || fail "$what: writes to stdout: $(cat "$out/stdout")"
}
check_no_display_named "no DISPLAY" "DISPLAY is not set\|neither DISPLAY" \
    -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
check_no_display_named "no DISPLAY, xcb asked for" "neither DISPLAY" \
    -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb
check_no_display_named "display :$unused not served" ":$unused" \
    -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=":$unused"
echo "command line: ok"
