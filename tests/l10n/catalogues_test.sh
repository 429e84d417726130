#!/bin/sh
# The catalogues against the sources: lupdate reads the same sources as the
# build into copies of the catalogues. Every text the sources hand to Qt's
# translation must already have a finished entry in each (lupdate marks a
# new one "unfinished"), no entry may be left whose text the sources no
# longer have ("vanished", "obsolete"), and both catalogues hold the same
# texts.
#   catalogues_test.sh <lupdate> <source list> <lupdate option>... -- <catalogue>...
set -eu
lupdate=$1 list=$2
shift 2
reads=""
while [ "$1" != "--" ]; do
  reads="$reads $1"
  shift
done
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for catalogue in "$@"; do
  name=$(basename "$catalogue")
  cp "$catalogue" "$work/$name"
  # shellcheck disable=SC2086 # the options are words of their own
  "$lupdate" -silent -locations none $reads "@$list" -ts "$work/$name"
  if grep -n -B3 -E 'type="(unfinished|vanished|obsolete)"|<translation></translation>' "$work/$name"; then
    echo "FAIL: $name: the entries above are new, untranslated or gone from the sources" \
         "(update with the target update_translations, then translate)"
    status=1
  fi
  grep -E '<name>|<source>' "$work/$name" >"$work/$name.texts"
done
first=""
for catalogue in "$@"; do
  texts="$work/$(basename "$catalogue").texts"
  if [ -z "$first" ]; then
    first=$texts
  elif ! diff -u "$first" "$texts"; then
    echo "FAIL: the catalogues hold different texts"
    status=1
  fi
done
[ "$status" -eq 0 ] && echo "$# catalogues match the sources, every entry translated"
exit "$status"
