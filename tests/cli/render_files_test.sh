#!/usr/bin/env bash
# intro render: output kinds by extension, refusals with exit code 2, OUT replaced only with
# --force, no temporary file left behind, nothing on standard output, byte-identical reruns.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; exit 1; }
cd "$tmp"

expect_refusal() {  # name, then the arguments after "render"
  local name=$1; shift
  "$INTRO" render "$@" >out 2>err
  local rc=$?
  [ $rc = 2 ] || fail "$name: exit code $rc, expected 2"
  [ -s err ] || fail "$name: no message on standard error"
  grep -q '^intro: ' err || grep -qi 'error\|required\|excludes' err || fail "$name: message: $(cat err)"
  [ ! -s out ] || fail "$name: standard output is not empty"
}

expect_refusal "unknown extension" -o show.avi --duration 1
expect_refusal "png without a refresh" -o a.png
expect_refusal "--at with a gif" -o a.gif --at 1
expect_refusal "bad --size" -o a.gif --size 10
expect_refusal "--size with --scale" -o a.gif --size 100x100 --scale 3
expect_refusal "missing folder" -o "$tmp/no/such/folder/a.gif" --duration 1
expect_refusal "a folder as OUT" -o "$tmp" --duration 1
expect_refusal "snapshot past the duration" -o a.png --at 20 --duration 5
expect_refusal "no such show" /no/such/show.exe -o a.gif
[ -z "$(ls -A | grep -v '^out$\|^err$')" ] || fail "refusals left files: $(ls -A)"

# Snapshots after the show's end: those before it are written (a series together), the others
# named with the key that ended the show, and the exit code says the run stopped early.
"$INTRO" render -o late.png --key-at 1 --at 30 >out 2>err; rc=$?
[ $rc = 3 ] || fail "a snapshot after the end: exit code $rc, expected 3"
grep -q 'before refresh 2102 at 29.992 s; nothing was written (the key at 1.000 s ended it: a later --key-at keeps it running)' err ||
  fail "message for a snapshot after the end: $(cat err)"
[ ! -e late.png ] || fail "a snapshot after the end was written"
"$INTRO" render -o part.png --key-at 1 --at 0.5 --at 20 --at 30 >out 2>err; rc=$?
[ $rc = 3 ] || fail "snapshots partly after the end: exit code $rc, expected 3"
grep -q 'before refresh 1401 at 19.990 s and 1 more; 1 of 3 snapshots written' err ||
  fail "message for snapshots partly after the end: $(cat err)"
[ "$(ls part*)" = part-000035.png ] || fail "snapshots partly after the end wrote: $(ls part*)"
rm -f part*.png out err

# A render writes OUT and nothing else, prints nothing on standard output, and is quiet (no
# progress line) when standard error is not a terminal.
"$INTRO" render -o a.wav --key-at 2 >out 2>err || fail "wav render"
[ ! -s out ] || fail "standard output is not empty"
[ ! -s err ] || fail "standard error is not empty: $(cat err)"
[ "$(ls -A | grep -v '^out$\|^err$')" = a.wav ] || fail "files after a render: $(ls -A)"

# OUT is replaced only with --force.
cp a.wav keep.wav
echo old >a.gif
"$INTRO" render -o a.gif --key-at 1 2>err && fail "an existing OUT was accepted without --force"
grep -q 'already exists' err || fail "message for an existing OUT: $(cat err)"
[ "$(cat a.gif)" = old ] || fail "an existing OUT was changed without --force"
"$INTRO" render -o a.gif --key-at 1 --force || fail "--force"
[ "$(head -c 6 a.gif)" = GIF89a ] || fail "--force did not replace OUT"
ls -A | grep -q '\.part-' && fail "temporary file left behind"

# Same show and options: the same bytes.
for kind in gif wav; do
  "$INTRO" render -o "b.$kind" --key-at 1 || fail "second $kind"
done
"$INTRO" render -o b.png --at 0.5 --at 1.2 --key-at 2 || fail "png pair"
"$INTRO" render -o c.png --at 0.5 --at 1.2 --key-at 2 || fail "png pair again"
"$INTRO" render -o c.gif --key-at 1 || fail "gif again"
"$INTRO" render -o c.wav --key-at 2 || fail "wav again"
cmp -s b.gif c.gif || fail "two GIF renders differ"
cmp -s keep.wav c.wav || fail "two WAV renders differ"
for n in $(ls b-*.png | sed 's/^b-//'); do
  cmp -s "b-$n" "c-$n" || fail "two PNG renders differ ($n)"
done
[ "$(ls b-*.png | wc -l)" = 2 ] || fail "two --at give two numbered snapshots: $(ls b-*.png)"

# --duration is a hard limit: exit code 3, and what was shown until then is written.
"$INTRO" render -o d.gif --key-at 100 --duration 2 2>err
rc=$?
[ $rc = 3 ] || fail "--duration: exit code $rc"
grep -q 'duration' err || fail "--duration message: $(cat err)"
[ "$(head -c 6 d.gif)" = GIF89a ] || fail "--duration: no GIF written"

# --key-after-script: the whole script once, with no keystroke at the default 10 s.
"$INTRO" render -o once.wav --key-after-script 1 || fail "--key-after-script"
[ "$(stat -c %s once.wav)" -gt $((44 + 2 * 48000 * 12)) ] || fail "--key-after-script ended the show at 10 s"

# An interrupted render leaves neither OUT nor a temporary file.
"$INTRO" render -o long.gif --key-at 3000 --duration 3000 &
pid=$!
sleep 0.5
kill -INT $pid
wait $pid
rc=$?
[ $rc = 130 ] || fail "interrupted render: exit code $rc"
[ ! -e long.gif ] || fail "an interrupted render left OUT"
ls -A | grep -q '\.part-' && fail "an interrupted render left its temporary file"
echo "ok   render files"
