#!/usr/bin/env bash
# The show tools from the command line: extract the built-in show, build it again byte for byte,
# check it, list it, and write a program file without touching the one it came from.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$INTRO" extract "$work/show" >/dev/null
for f in picture.png script.txt tune.mml show.txt; do
  [ -s "$work/show/$f" ] || fail "extract wrote no $f"
done
"$INTRO" build "$work/show/show.txt" -o "$work/again.bin"
[ "$(stat -c %s "$work/again.bin")" = 128464 ] || fail "build wrote no payload image"
"$INTRO" extract "$work/again.bin" "$work/again" >/dev/null
# Extracting the rebuilt payload gives the same files (the first comment names the source).
diff <(tail -n +2 "$work/show/show.txt") <(tail -n +2 "$work/again/show.txt") \
  || fail "the rebuilt show extracts differently"
cmp "$work/show/picture.png" "$work/again/picture.png" || fail "pictures differ"

"$INTRO" check "$work/again.bin" >/dev/null || fail "check finds faults in the built-in show"

# A broken payload: check exits 1 and names the place.
head -c 128464 /dev/zero >"$work/zero.bin"
set +e
out=$("$INTRO" check "$work/zero.bin")
rc=$?
set -e
[ $rc = 1 ] || fail "check of an all-zero payload exited $rc, not 1"
grep -q "scriptText" <<<"$out" || fail "check did not report the missing end marker: $out"

# info lists the script's commands and --json is one JSON document.
# (Output is kept first: grep -q would end the pipe early.)
"$INTRO" info "$work/again.bin" >"$work/info.txt"
grep -q "Tm: text passes behind colours" "$work/info.txt" || fail "info lists no Tm"
"$INTRO" info --json "$work/again.bin" >"$work/info.json"
python3 -c 'import json,sys; d=json.load(sys.stdin); assert d["tune"]["notes"] > 0 and d["script"]["endMarkerReached"]' <"$work/info.json" \
  || fail "info --json is not the expected JSON"

# --into: a new program file; the given one is unchanged.
{ printf 'MZ'; head -c 4664 /dev/zero; cat "$work/zero.bin"; } >"$work/OLD.EXE"
before=$(md5sum <"$work/OLD.EXE")
"$INTRO" build "$work/show/show.txt" --into "$work/OLD.EXE" -o "$work/NEW.EXE"
[ "$(md5sum <"$work/OLD.EXE")" = "$before" ] || fail "--into changed its input"
cmp <(tail -c 128464 "$work/NEW.EXE") "$work/again.bin" || fail "--into did not put the payload last"
cmp <(head -c 4666 "$work/NEW.EXE") <(head -c 4666 "$work/OLD.EXE") || fail "--into changed the program"

# A bad description: exit 2 and the file and line on standard error.
printf 'bandRow = 1\nnoSuchSetting = 2\n' >"$work/bad.txt"
set +e
err=$("$INTRO" build "$work/bad.txt" -o "$work/bad.bin" 2>&1 >/dev/null)
rc=$?
set -e
[ $rc = 2 ] || fail "a bad description exited $rc, not 2"
grep -q "bad.txt:2:1: error: unknown setting" <<<"$err" || fail "no file and line in: $err"
echo ok
