#!/usr/bin/env bash
# intro new DIR: the starter show builds, checks clean even with --strict, plays, and lists every
# key of a description; an existing folder with files in it is never written into.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; exit 1; }

"$INTRO" new "$tmp/show" >out || fail "new: exit code $?"
[ "$(wc -l <out)" = 4 ] || fail "new lists the four files it wrote: $(cat out)"
"$INTRO" build "$tmp/show/show.txt" -o "$tmp/show.bin" 2>err || fail "build: $(cat err)"
[ ! -s err ] || fail "build said: $(cat err)"
"$INTRO" check --strict "$tmp/show/show.txt" >out || fail "check --strict: $(cat out)"
grep -q 'well formed' out || fail "check: $(cat out)"
"$INTRO" check "$tmp/show.bin" >out || fail "check of the payload: $(cat out)"
"$INTRO" --headless "$tmp/show/show.txt" --key-at 5 >out 2>err || fail "play: $(cat err)"
[ "$(od -An -tx1 out | tr -d ' \n')" = 0d ] || fail "play: standard output"
echo "ok   new, build, check, play"

# Every key an author sets is in the starter's show.txt, with a comment.
for key in picture script tune bankFont startEffect entranceEffect exitEffect slot bandRow bandTop \
  bandBottom bandLeft bandRight bounceMode scrollStep fontNumber doubleHeight maskColours musicOn; do
  grep -Eq "^#? ?$key[ =].*#" "$tmp/show/show.txt" || fail "show.txt does not explain $key"
done
echo "ok   every key explained"

mkdir "$tmp/full" && echo keep >"$tmp/full/notes"
"$INTRO" new "$tmp/full" >out 2>err; rc=$?
[ $rc = 2 ] && [ "$(wc -l <err)" = 1 ] && [ "$(cat "$tmp/full/notes")" = keep ] \
  && [ ! -e "$tmp/full/show.txt" ] || fail "new into a folder with files: exit $rc, $(cat err)"
echo "ok   an existing folder is left alone"
