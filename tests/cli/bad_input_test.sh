#!/usr/bin/env bash
# Bad files, bad options and outputs that cannot be written, for every command that reads a show
# or writes a file. Each is refused before anything is played or written: exit code 2, exactly one
# line on standard error, nothing on standard output, and no file left behind in the output folder,
# whole, half-written or temporary.
set -u
fail=0
tmp=$(mktemp -d)
chmod 755 "$tmp"
trap 'chmod -R u+rwX "$tmp"; rm -rf "$tmp"' EXIT
out=$tmp/out      # where outputs go; it must look the same after every refused command
mkdir -p "$out/a_folder" "$out/read_only"

# Cases that the player does not answer as it should yet: they are run and reported as OPEN
# without failing the test. Remove a name once it passes.
open_cases=""

# Runs the program as a user without root's rights when we are root, so that files without read
# permission and folders without write permission mean what they say.
# A refusal never waits (for a pipe, say): 20 seconds is plenty.
run() {
  if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    timeout 20 setpriv --reuid=65534 --regid=65534 --clear-groups "$INTRO" "$@"
  else
    timeout 20 "$INTRO" "$@"
  fi
}

listing() { (cd "$out" && find . -print | LC_ALL=C sort && find . -type f -exec cksum {} + | LC_ALL=C sort); }

# refuse NAME -- ARGS...: the program must refuse ARGS as described at the top.
refuse() {
  local name=$1
  shift 2
  local before after code lines problem=""
  before=$(listing)
  run "$@" >"$tmp/stdout" 2>"$tmp/stderr" </dev/null
  code=$?
  after=$(listing)
  lines=$(wc -l <"$tmp/stderr")
  [ "$code" = 2 ] || problem+=" exit $code (want 2);"
  [ "$lines" = 1 ] || problem+=" $lines lines on stderr (want 1);"
  [ -s "$tmp/stdout" ] && problem+=" output on stdout;"
  [ "$before" = "$after" ] || problem+=" the output folder changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -n 3 | tr '\n' ' ');"
  if [ -z "$problem" ]; then
    case "$open_cases" in *" $name "*) echo "ok   $name (no longer open: take it off the open list)" ;; *) echo "ok   $name" ;; esac
  else
    case "$open_cases" in
      *" $name "*) echo "OPEN $name:$problem" ;;
      *) echo "FAIL $name:$problem"; fail=1 ;;
    esac
    sed 's/^/       stderr: /' "$tmp/stderr" | head -n 4
  fi
}

has() { "$INTRO" "$1" --help >/dev/null 2>&1; }

# ---- the files ----
f=$tmp/files
mkdir -p "$f/a_folder"
head -c 128464 /dev/zero >"$f/good.bin"
head -c 128463 /dev/zero >"$f/short.bin"
head -c 128465 /dev/zero >"$f/long.bin"
: >"$f/empty.bin"
printf 'not a show, just text\n' >"$f/text.txt"
printf 'not a show, just text\n' >"$f/text.doc"  # a NAME.txt would be read as a show description
{ printf 'MZ'; head -c 1000 /dev/zero; } >"$f/small_program.exe"
cp "$f/good.bin" "$f/unreadable.bin"
chmod 000 "$f/unreadable.bin"
mkfifo "$f/a_pipe"
chmod -R a+rX "$f"
chmod 000 "$f/unreadable.bin"
chmod 555 "$out/read_only"

bad_shows=(missing:"$f/missing.bin" folder:"$f/a_folder" empty:"$f/empty.bin"
  "one byte short:$f/short.bin" "one byte long:$f/long.bin" "not a show file:$f/text.doc"
  "program file too small:$f/small_program.exe" "a pipe:$f/a_pipe")
# Without root's rights an unreadable file is a case of its own.
if [ "$(id -u)" != 0 ] || command -v setpriv >/dev/null; then
  bad_shows+=("unreadable:$f/unreadable.bin")
fi

# ---- bad show files, for every command that reads one ----
for entry in "${bad_shows[@]}"; do
  what=${entry%%:*}
  file=${entry#*:}
  refuse "headless, $what" -- --headless "$file"
  refuse "live player, $what" -- "$file"
  has render && refuse "render, $what" -- render "$file" -o "$out/show.gif"
  has info && refuse "info, $what" -- info "$file"
  has check && refuse "check, $what" -- check "$file"
  has extract && refuse "extract, $what" -- extract "$file" "$out/extracted"
done

# ---- outputs that cannot be written ----
refuse "trace into a missing folder" -- --headless "$f/good.bin" --trace "$out/no_such_folder/t.jsonl"
refuse "trace onto a folder" -- --headless "$f/good.bin" --trace "$out/a_folder"
refuse "trace into a read-only folder" -- --headless "$f/good.bin" --trace "$out/read_only/t.jsonl"
if has render; then
  refuse "render into a missing folder" -- render "$f/good.bin" -o "$out/no_such_folder/a.png" --at 1
  refuse "render onto a folder" -- render "$f/good.bin" -o "$out/a_folder" --at 1
  refuse "render into a read-only folder" -- render "$f/good.bin" -o "$out/read_only/a.png" --at 1
  refuse "render of an unknown kind" -- render "$f/good.bin" -o "$out/a.xyz"
  printf 'keep me\n' >"$tmp/existing.png"
  cp "$tmp/existing.png" "$out/existing.png"
  refuse "render onto an existing file without --force" -- render "$f/good.bin" -o "$out/existing.png" --at 1
fi
if has build; then
  desc=$tmp/desc
  mkdir -p "$desc"
  printf 'bandRow = 80\n' >"$desc/show.txt"
  printf 'picture = missing.png\n' >"$desc/missing_picture.txt"
  printf 'no such setting = 1\n' >"$desc/bad_line.txt"
  printf 'bandRow = 80, 81\n' >"$desc/bad_value.txt"
  # One setting in two spellings, a number with two signs, a NUL that would cut a file name
  # short, and a setting set twice in a file whose lines end in CR alone (a comment first).
  printf 'slot 0 = first 1, last 2\nslot 00 = first 3, last 4\n' >"$desc/slot_twice.txt"
  printf 'bankFont 0 = a.png\nbankFont  0 = b.png\n' >"$desc/font_twice.txt"
  printf 'bandRow = --5\n' >"$desc/two_signs.txt"
  printf 'picture = missing_picture.txt\0.png\n' >"$desc/nul.txt"
  printf '# a comment\rbandRow = 1\rbandRow = 2\r' >"$desc/cr_lines.txt"
  chmod -R a+rX "$desc"
  refuse "build into a missing folder" -- build "$desc/show.txt" -o "$out/no_such_folder/show.bin"
  refuse "build onto a folder" -- build "$desc/show.txt" -o "$out/a_folder"
  refuse "build into a read-only folder" -- build "$desc/show.txt" -o "$out/read_only/show.bin"
  refuse "build from a missing description" -- build "$desc/nothing.txt" -o "$out/show.bin"
  refuse "build from a folder" -- build "$desc" -o "$out/show.bin"
  refuse "build with a missing picture" -- build "$desc/missing_picture.txt" -o "$out/show.bin"
  refuse "build with an unknown setting" -- build "$desc/bad_line.txt" -o "$out/show.bin"
  refuse "build with a bad value" -- build "$desc/bad_value.txt" -o "$out/show.bin"
  # build refuses them; check finds them, at FILE:LINE:COLUMN, with exit code 1.
  for entry in "slot_twice:2:1:set twice" "font_twice:2:1:set twice" "two_signs:1:11:not a number" \
    "nul:1:30:control byte (\x00)" "cr_lines:3:1:set twice (first on line 2)"; do
    IFS=: read -r bad line column words <<<"$entry"
    refuse "build with $bad" -- build "$desc/$bad.txt" -o "$out/show.bin"
    run check "$desc/$bad.txt" >"$tmp/stdout" 2>&1
    code=$?
    if [ "$code" = 1 ] && grep -qF "$desc/$bad.txt:$line:$column: error: " "$tmp/stdout" &&
      grep -qF "$words" "$tmp/stdout"; then echo "ok   check with $bad"
    else echo "FAIL check with $bad: exit $code: $(head -n 2 "$tmp/stdout")"; fail=1; fi
  done
  refuse "build into a program that is not one" -- build "$desc/show.txt" --into "$f/text.txt" -o "$out/show.exe"
  refuse "build into a missing program" -- build "$desc/show.txt" --into "$f/missing.exe" -o "$out/show.exe"
fi
if has extract; then
  refuse "extract into a file" -- extract "$f/good.bin" "$out/existing.png"
  refuse "extract into a read-only folder" -- extract "$f/good.bin" "$out/read_only/x"
fi

# ---- bad options ----
refuse "bad option: unknown option" -- --headless --no-such-option
refuse "bad option: negative --key-at" -- --headless --key-at -1
refuse "bad option: --key-at not a number" -- --headless --key-at soon
refuse "bad text screen: missing" -- --headless --text-screen "$f/missing.bin"
refuse "bad text screen: wrong size" -- --headless --text-screen "$f/text.txt"
# An empty value names nothing, whichever option or argument it is given to.
refuse "empty value: --trace" -- --headless "$f/good.bin" --trace ''
refuse "empty value: --text-screen" -- --headless "$f/good.bin" --text-screen ''
refuse "empty value: --screenshot-at" -- "$f/good.bin" --screenshot-at 1 ''
refuse "empty value: SHOW" -- info ''
refuse "empty value: SHOW after --" -- --headless -- ''
has render && refuse "empty value: render --size" -- render "$f/good.bin" --size '' -o "$out/a.png" --at 1
has render && refuse "empty value: render -o" -- render "$f/good.bin" -o ''
has build && refuse "empty value: build -o" -- build "$tmp/desc/show.txt" -o ''
has extract && refuse "empty value: extract DIR" -- extract "$f/good.bin" ''
# "--" ends the options: a name after it that starts with "-" is a file, here a missing one.
refuse "after --, a missing show named -x.bin" -- info -- -x.bin
cp "$f/good.bin" "$f/-good.bin"
if run info -- "$f/-good.bin" >/dev/null 2>"$tmp/stderr"; then echo "ok   after --, a show named -good.bin"
else echo "FAIL after --, a show named -good.bin: $(cat "$tmp/stderr")"; fail=1; fi
if grep -q "no such file" < <(run info -- -x.bin 2>&1); then echo "ok   after --, -x.bin is a file name"
else echo "FAIL after --, -x.bin is a file name"; fail=1; fi
# A message that names a value says it in one bounded line, written at once.
long=$(head -c 100000 /dev/zero | tr '\0' x)
refuse "bad option: a value of 100,000 bytes" -- --headless --key-at "$long"
if [ "$(wc -c <"$tmp/stderr")" -gt 4000 ]; then echo "FAIL a message of $(wc -c <"$tmp/stderr") bytes (want at most 4000)"; fail=1; fi
has render && refuse "bad option: render without -o" -- render "$f/good.bin"
has build && refuse "bad option: build without -o" -- build "$tmp/desc/show.txt"

exit $fail
