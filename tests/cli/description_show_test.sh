#!/usr/bin/env bash
# A show description (NAME.txt) is a show for every command: it is built in memory, its files are
# found beside it whatever the current folder, and it plays, renders, checks and lists exactly as
# the payload that `intro build` makes from it.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; exit 1; }

"$INTRO" extract "$tmp/show" >/dev/null || fail "extract"
"$INTRO" build "$tmp/show/show.txt" -o "$tmp/show.bin" || fail "build"
mkdir "$tmp/elsewhere" && cd "$tmp/elsewhere"
head -c 4000 /dev/zero >screen.bin  # the DOS prompt would show the two file names

same() {  # what, then the arguments with SHOW where the show goes
  local what=$1; shift
  "$INTRO" "${@/SHOW/$tmp/show.bin}" >bin.out 2>bin.err; local rc_bin=$?
  "$INTRO" "${@/SHOW/../show/show.txt}" >txt.out 2>txt.err; local rc_txt=$?
  [ "$rc_bin" = "$rc_txt" ] || fail "$what: exit code $rc_txt for the description, $rc_bin for the payload"
  sed -i 's/show\.bin/SHOWNAME/g' bin.out; sed -i 's#\.\./show/##; s/show\.txt/SHOWNAME/g' txt.out
  cmp -s bin.out txt.out || fail "$what: standard output differs: $(diff bin.out txt.out | head -5)"
  [ ! -s txt.err ] || fail "$what: $(cat txt.err)"
  echo "ok   $what"
}

same "headless trace" --headless SHOW --key-at 2 --trace /dev/stdout --text-screen screen.bin
same "info" info SHOW
same "info --json" info SHOW --json
same "check" check SHOW
"$INTRO" render "$tmp/show.bin" -o bin.png --at 3 --text-screen screen.bin || fail "render payload"
"$INTRO" render ../show/show.txt -o txt.png --at 3 --text-screen screen.bin || fail "render description"
cmp -s bin.png txt.png || fail "render: the pictures differ"
echo "ok   render"

# A description that does not build is refused with its file and line, before anything runs.
printf 'picture = none.png\n' >bad.txt
"$INTRO" --headless bad.txt >out 2>err; rc=$?
[ $rc = 2 ] || fail "a broken description: exit code $rc"
[ "$(wc -l <err)" = 1 ] && grep -q 'none.png' err || fail "a broken description: $(cat err)"
[ ! -s out ] || fail "a broken description: standard output"
echo "ok   broken description refused"

# A description with script errors plays and renders nothing that `build` would refuse: every
# command names its first error on one line (check alone lists them all).
cp -r "$tmp/show" typo && printf '[Tc 999]x[Tq 1][END]\n' >typo/script.txt
for cmd in "--headless typo/show.txt" "render typo/show.txt -o typo.gif" "info typo/show.txt"; do
  "$INTRO" $cmd >out 2>err; rc=$?
  [ $rc = 2 ] || fail "script errors, $cmd: exit code $rc"
  [ "$(wc -l <err)" = 1 ] && grep -q 'script.txt:1:1: error: \[Tc 999\].*and 1 more: intro check' err ||
    fail "script errors, $cmd: $(cat err)"
  [ ! -s out ] && [ ! -e typo.gif ] || fail "script errors, $cmd: something was written"
done
echo "buildAnyway = yes" >>typo/show.txt
"$INTRO" --headless typo/show.txt --key-at 1 >/dev/null 2>err || fail "buildAnyway: $(cat err)"
echo "ok   script errors refused unless buildAnyway"

# A file that is neither a payload nor a description says how a description is named.
printf 'hello' >notes.md
"$INTRO" check notes.md 2>err; grep -q '\.txt' err || fail "not a show: $(cat err)"
echo "ok   not a show"
