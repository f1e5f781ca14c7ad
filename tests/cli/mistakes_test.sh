#!/usr/bin/env bash
# Mistyped commands and options, wrong values, missing arguments and options that do nothing for
# the chosen output: each is answered with exit code 2, nothing on standard output, and exactly
# the one line of the table on standard error. Then the help: no option-parser markers, examples
# in every command's help, the exit codes in the program's.
set -u
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
head -c 128464 /dev/zero >show.bin
mkdir folder

# ARGUMENTS | the line on standard error
cases=$(cat <<'TABLE'
rendr X -o x.gif | intro: rendr: no such command or show file; did you mean render? (see intro --help)
chek | intro: chek: no such command or show file; did you mean check? (see intro --help)
show.bin rendr -o x.gif | intro: rendr: no such command; did you mean render? (a command comes first: intro render [SHOW] ...)
show.bin more.bin | intro: "more.bin" was not expected: intro [SHOW] [OPTIONS] (see intro --help)
lint show.txt | intro: lint: no such command or show file; the commands are render, info, check, extract, build, new and help (see intro --help)
--sacle 2 | intro: unknown option --sacle; did you mean --scale? (see intro --help)
--fulscreen | intro: unknown option --fulscreen; did you mean --fullscreen? (see intro --help)
--no-aspect | intro: unknown option --no-aspect; did you mean --no-aspect-ratio? (see intro --help)
render -o x.gif --druation 5 | intro: unknown option --druation; did you mean --duration? (see intro render --help)
info --jsn | intro: unknown option --jsn; did you mean --json? (see intro info --help)
--output x.gif | intro: --output is not an option of intro but of intro render: intro render [SHOW] -o OUT [OPTIONS]
-o x.gif | intro: -o is not an option of intro but of intro render: intro render [SHOW] -o OUT [OPTIONS]
--scale two | intro: --scale takes a whole number from 1 to 1000, not "two" (see intro --help)
--scale 0 | intro: --scale takes a whole number from 1 to 1000, not "0" (see intro --help)
--volume 101 | intro: --volume takes a whole number from 0 to 100, not "101" (see intro --help)
--drawing fast | intro: --drawing takes auto, gpu or cpu, not "fast" (see intro --help)
--headless --key-at soon | intro: --key-at takes a time in seconds from 0 to 1000000000, not "soon" (see intro --help)
render -o x.gif --scale 2.5 | intro: --scale takes a whole number from 1 to 16, not "2.5" (see intro render --help)
render -o x.gif --duration 0 | intro: --duration takes a time in seconds from 0.001 to 86400, not "0" (see intro render --help)
render -o x.gif --size 64x64 --scale 2 | intro: --size and --scale cannot go together (see intro render --help)
--key-at | intro: --key-at needs a value: --key-at SECONDS (see intro --help)
--screenshot-at 5 | intro: --screenshot-at needs values: --screenshot-at SECONDS FILE (see intro --help)
render -o | intro: --output needs a value: --output OUT (see intro render --help)
extract | intro: extract needs a folder: intro extract [SHOW] DIR (see intro extract --help)
extract show.bin | intro: extract needs a folder: intro extract [SHOW] DIR (see intro extract --help)
render show.bin | intro: render needs an output file (-o OUT): intro render [SHOW] -o OUT [OPTIONS] (see intro render --help)
build | intro: build needs a show description: intro build DESCRIPTION -o OUT [--into PROGRAM] (see intro build --help)
build show.txt | intro: build needs an output file (-o OUT): intro build DESCRIPTION -o OUT [--into PROGRAM] (see intro build --help)
info show.bin more.bin | intro: "more.bin" was not expected: intro info [SHOW] [--json] (see intro info --help)
show.bin check | intro: the command comes first, then SHOW and options: intro check show.bin
show.bin info --json | intro: the command comes first, then SHOW and options: intro info show.bin --json
show.bin render -o x.gif | intro: the command comes first, then SHOW and options: intro render show.bin -o x.gif
show.bin extract folder | intro: the command comes first, then SHOW and options: intro extract show.bin folder
--key-at 3 render -o x.png | intro: the command comes first, then SHOW and options: intro render --key-at 3 -o x.png
render -o x.wav --size 100x100 | intro: --size sets the picture; a .wav render has only sound
render -o x.wav --no-aspect-ratio | intro: --no-aspect-ratio sets the picture; a .wav render has only sound
render -o x.wav --scale 2 | intro: --scale sets the picture; a .wav render has only sound
render -o x.gif --at 2 | intro: --at and --refresh choose .png snapshots; a .gif render takes the whole run
--trace t.jsonl | intro: --trace works only with --headless
--headless --fullscreen | intro: --fullscreen is for the window; a --headless run has none
--verbose | intro: --verbose goes with --version
help rendr | intro: help: no command rendr; did you mean render? (see intro help --help)
TABLE
)
while IFS='|' read -r args want; do
  args=${args% }
  want=${want# }
  # shellcheck disable=SC2086  # the arguments are words
  timeout 20 "$INTRO" $args >out 2>err </dev/null
  code=$?
  got=$(cat err)
  problem=""
  [ "$code" = 2 ] || problem+=" exit $code (want 2);"
  [ -s out ] && problem+=" output on stdout;"
  [ "$got" = "$want" ] || problem+=" said \"$got\";"
  if [ -n "$problem" ]; then
    echo "FAIL intro $args:$problem"
    fail=1
  else
    echo "ok   intro $args"
  fi
  rm -f x.gif x.png x.wav t.jsonl
done <<<"$cases"
[ -z "$(ls -A | grep -v -x -e show.bin -e folder -e out -e err)" ] || { echo "FAIL files left: $(ls -A)"; fail=1; }

# ---- help ----
commands=$("$INTRO" --help | sed -n '/^Commands:/,/^$/p' | awk '/^  [a-z]/ { print $1 }')
for c in "" $commands; do
  # shellcheck disable=SC2086
  "$INTRO" $c --help >help.txt 2>&1 || { echo "FAIL intro $c --help: exit $?"; fail=1; }
  if markers=$(grep -n -E '\b(TEXT|INT|UINT|FLOAT|REQUIRED|Excludes|Needs|VALUE)\b|:\{|=\[|:POSITIVE' help.txt); then
    echo "FAIL intro $c --help shows the option parser's markers: $markers"
    fail=1
  fi
  examples=$(sed -n '/^Examples:/,/^$/p' help.txt | grep -c '^  intro')
  [ "$examples" -ge 2 ] || { echo "FAIL intro $c --help has $examples examples (want two or more)"; fail=1; }
  if [ -n "$c" ]; then
    "$INTRO" help "$c" >help2.txt 2>&1
    cmp -s help.txt help2.txt || { echo "FAIL intro help $c is not intro $c --help"; fail=1; }
  fi
done
"$INTRO" --help >help.txt
for code in 0 1 2 3 130; do
  sed -n '/^Exit codes:/,/^$/p' help.txt | grep -q -E "^  $code " ||
    { echo "FAIL intro --help does not explain exit code $code"; fail=1; }
done
"$INTRO" help >help2.txt && cmp -s help.txt help2.txt || { echo "FAIL intro help is not intro --help"; fail=1; }
[ $fail = 0 ] && echo "ok   help"
exit $fail
