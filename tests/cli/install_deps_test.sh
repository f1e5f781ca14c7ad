#!/usr/bin/env bash
# scripts/install-deps.sh on lists of packages that are not installed: without an option it asks
# only for the build lists, with --test for the test lists too; an `unless-command` package only
# where that command is missing. A user who is not root gets sudo, and without sudo the names of
# the missing packages, the command to run as root, and exit code 2. id and sudo are stand-ins
# here (the user's id, and a sudo that writes down what it was asked), so nothing is installed.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
mkdir -p "$tmp/tree/scripts/deps/build" "$tmp/tree/scripts/deps/test" "$tmp/bin" "$tmp/bin-sudo"
cp "$INTRO_SOURCE_DIR/scripts/install-deps.sh" "$tmp/tree/scripts/"
printf '# building\nintro-absent-build\n\nintro-absent-both\n' >"$tmp/tree/scripts/deps/build/a.txt"
printf 'intro-absent-test # a comment\nintro-absent-both\nintro-absent-cond unless-command intro-tool\n' \
  >"$tmp/tree/scripts/deps/test/b.txt"
# The tools the script runs, and no others (no sudo, no intro-tool).
for tool in bash dirname dpkg-query grep awk cat; do ln -s "$(command -v $tool)" "$tmp/bin/$tool"; done
printf '#!/bin/sh\necho 1000\n' >"$tmp/bin/id"
printf '#!/bin/sh\necho "$*" >>"%s/sudo.log"\n' "$tmp" >"$tmp/bin-sudo/sudo"
chmod +x "$tmp/bin/id" "$tmp/bin-sudo/sudo"

# run NAME EXPECTED_CODE PATH ARGS...: the script's exit code, its stderr in $tmp/err
run() {
  local name=$1 code=$2 path=$3 got
  shift 3
  rm -f "$tmp/sudo.log"
  PATH=$path bash "$tmp/tree/scripts/install-deps.sh" "$@" >/dev/null 2>"$tmp/err"
  got=$?
  [ "$got" = "$code" ] || { echo "FAIL $name: exit code $got, expected $code"; cat "$tmp/err"; fail=1; }
}
# has NAME FILE PATTERN / lacks NAME FILE PATTERN
has() { grep -q -e "$3" "$2" 2>/dev/null || { echo "FAIL $1: no '$3' in:"; cat "$2"; fail=1; }; }
lacks() { ! grep -q -e "$3" "$2" 2>/dev/null || { echo "FAIL $1: '$3' in:"; cat "$2"; fail=1; }; }

run "no sudo" 2 "$tmp/bin"
has "no sudo" "$tmp/err" "missing Debian packages: intro-absent-build intro-absent-both$"
has "no sudo" "$tmp/err" "^  apt-get update && apt-get install --no-install-recommends intro-absent-build intro-absent-both$"

run "no sudo, --test" 2 "$tmp/bin" --test
has "no sudo, --test" "$tmp/err" "packages: intro-absent-build intro-absent-both intro-absent-test intro-absent-cond$"

ln -s /bin/true "$tmp/bin/intro-tool"
run "--test where the command is there" 2 "$tmp/bin" --test
lacks "--test where the command is there" "$tmp/err" "intro-absent-cond"
rm "$tmp/bin/intro-tool"

run "with sudo" 0 "$tmp/bin:$tmp/bin-sudo"
has "with sudo" "$tmp/sudo.log" "^apt-get update"
has "with sudo" "$tmp/sudo.log" "^apt-get install -y -qq --no-install-recommends intro-absent-build intro-absent-both$"

run "unknown option" 2 "$tmp/bin" --tests
has "unknown option" "$tmp/err" "unknown option '--tests'"
[ "$fail" = 0 ] && echo "ok   install-deps.sh"
exit $fail
