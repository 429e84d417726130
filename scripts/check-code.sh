#!/usr/bin/env bash
# The checks of our own C++ sources that CI runs beside the tests:
#   - the format (.clang-format): every .cpp and .h file as clang-format
#     writes it; `clang-format -i FILE` fixes one;
#   - clang-tidy's fault checks (.clang-tidy) on the program's own sources
#     (job/, ui/, help/, app/), with the compile commands of the default
#     build (cmake --preset default first).
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
echo "Format: clean"

commands=build/default/compile_commands.json
if [ ! -f "$commands" ]; then
  echo "$commands is missing: run 'cmake --preset default' first" >&2
  exit 1
fi
# The program's sources as this system builds them (the Windows files need
# Windows headers and are checked by their own compiler's warnings).
mapfile -t sources < <(grep -oE "\"file\": \"$PWD/(job|ui|help|app)/[^\"]*\\.cpp\"" "$commands" \
                         | sed 's/"file": "\(.*\)"/\1/' | sort -u)
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${sources[@]}" \
  | xargs -0 -n 1 -P "$(nproc)" clang-tidy -p build/default --quiet >"$log" 2>&1 || status=$?
grep -v '^[0-9]* warnings\? generated\.$' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "clang-tidy found faults (above)" >&2
  exit 1
fi
echo "clang-tidy: clean (${#sources[@]} files)"
