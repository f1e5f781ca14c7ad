#!/usr/bin/env bash
# Every output kind against what may stand at its name (an existing file, a symbolic link, a
# dangling one, one of the command's own inputs), a full disk and a signal while it is written;
# every input against a pipe, a read error and a huge file under a memory limit. A refusal is
# exit code 2 and one line on standard error that names the file; a signal is exit code 130; in
# every case the files that were there are unchanged and nothing new is left behind.
set -u
fail=0
tmp=$(mktemp -d)
mnt=""
cleanup() {
  [ -n "$mnt" ] && umount "$mnt" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
cd "$tmp" || exit 1
I=$INTRO
ok() { echo "ok   $1"; }
bad() { echo "FAIL $1: $2"; sed 's/^/       stderr: /' err | head -n 3; fail=1; }

# ---- the inputs: the built-in show taken apart, a payload, a program file, a bank font ----
"$I" extract src >/dev/null || { echo "FAIL extract"; exit 1; }
"$I" build src/show.txt -o show.bin || { echo "FAIL build"; exit 1; }
{ printf 'MZ'; head -c 4664 /dev/zero; cat show.bin; } >prog.exe
head -c 4000 /dev/zero >screen.bin
{ head -c 43216 show.bin; head -c 4096 /dev/zero | tr '\0' '\377'; tail -c +47313 show.bin; } >font.bin
"$I" extract font.bin fontsrc >/dev/null && cp fontsrc/bank-font-0.png font.png || { echo "FAIL font"; exit 1; }
has_ffmpeg=$(command -v ffmpeg >/dev/null && echo 1 || echo 0)

# state FOLDER: every name, link and checksum in it
state() { (cd "$1" && find . -printf '%p %l\n' | LC_ALL=C sort && find . -type f -exec cksum {} + | LC_ALL=C sort); }

# expect NAME CODE FOLDER NAMEWORD -- ARGS: exit code CODE, one line on stderr naming NAMEWORD
# (for a refusal), and FOLDER as it was.
expect() {
  local name=$1 code=$2 folder=$3 word=$4
  shift 5
  local before after got
  before=$(state "$folder")
  timeout 60 "$I" "$@" >out 2>err </dev/null
  got=$?
  after=$(state "$folder")
  if [ "$got" != "$code" ]; then bad "$name" "exit $got (want $code)"
  elif [ "$code" = 2 ] && [ "$(wc -l <err)" != 1 ]; then bad "$name" "$(wc -l <err) lines on stderr"
  elif [ "$code" = 2 ] && ! grep -qF -- "$word" err; then bad "$name" "the message does not name $word"
  elif [ "$before" != "$after" ]; then bad "$name" "the folder changed: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | head -n 3 | tr '\n' ' ')"
  else ok "$name"; fi
}

# ---- outputs: KIND|ARGS, where OUT is the output's name and the file written is TARGET ----
outputs=(
  "build -o|build src/show.txt -o OUT"
  "build --into|build src/show.txt --into prog.exe -o OUT"
  "--trace|--headless show.bin --key-at 1 --trace OUT"
  "--screenshot-at|show.bin --screenshot-at 1 OUT"
  "render .png|render show.bin --at 1 -o OUT.png"
  "render .png series|render show.bin --refresh 0-3 -o OUT.png"
  "render .gif|render show.bin --key-at 1 -o OUT.gif"
  "render .wav|render show.bin --key-at 1 -o OUT.wav"
)
[ "$has_ffmpeg" = 1 ] && outputs+=("render .mp4|render show.bin --key-at 1 -o OUT.mp4")

# The file a kind writes when OUT is $1 (a series: its second picture).
target() {
  case $2 in
    *series*) echo "$1-000001.png" ;;
    render*) echo "$1.${2#render .}" ;;
    *) echo "$1" ;;
  esac
}
args_for() { local a=${1//OUT/$2}; echo "${a//IN/$2}"; }

d=$tmp/d
for entry in "${outputs[@]}"; do
  kind=${entry%%|*}
  template=${entry#*|}
  rm -rf "$d" && mkdir "$d"
  out=$d/out
  t=$(target "$out" "$kind")
  echo victim >"$d/victim"
  # shellcheck disable=SC2046
  { echo keep >"$t"; expect "$kind onto an existing file" 2 "$d" "$(basename "$t")" -- $(args_for "$template" "$out"); rm -f "$t"; }
  { ln -s victim "$t"; expect "$kind onto a symbolic link" 2 "$d" "$(basename "$t")" -- $(args_for "$template" "$out"); rm -f "$t"; }
  { ln -s nowhere "$t"; expect "$kind onto a dangling symbolic link" 2 "$d" "$(basename "$t")" -- $(args_for "$template" "$out"); rm -f "$t"; }
  # One of the command's own inputs, also with --force: the show file (or the description, the
  # program file) copied to the output's name.
  case $kind in
    "build -o") in=$d/show.txt; cp src/show.txt "$d/"; cp src/picture.png src/script.txt src/tune.mml "$d/"; a="build $in -o $in --force" ;;
    "build --into") in=$d/prog.exe; cp prog.exe "$in"; a="build src/show.txt --into $in -o $in --force" ;;
    --screenshot-at) in=$d/shot.png; cp show.bin "$in"; a="$in --screenshot-at 1 $in --force" ;;
    "render .png series") in=$(target "$out" "$kind"); cp screen.bin "$in"; a="render show.bin --text-screen $in --refresh 0-3 -o $out.png --force" ;;
    *) in=$t; cp show.bin "$in"; a="${template//OUT/$out} --force"; a=${a//show.bin/$in} ;;
  esac
  # shellcheck disable=SC2086
  expect "$kind onto its own input, with --force" 2 "$d" "$(basename "$in")" -- $a
done

# ---- extract: a folder that holds the author's files ----
rm -rf "$d" && mkdir "$d" && cp -r src "$d/x" && echo "edited" >>"$d/x/script.txt"
expect "extract into a folder with files" 2 "$d" "x" -- extract show.bin "$d/x"
rm -f "$d/x/script.txt" && echo victim >"$d/victim" && ln -s ../victim "$d/x/script.txt"
timeout 20 "$I" extract show.bin "$d/x" --force >out 2>err
if [ $? = 0 ] && [ "$(cat "$d/victim")" = victim ] && [ ! -L "$d/x/script.txt" ]; then ok "extract --force replaces a link, not what it points to"
else bad "extract --force replaces a link, not what it points to" "victim: $(cat "$d/victim")"; fi
rm -rf "$d" && mkdir "$d" && cp -r src "$d/x"
expect "extract of a description into its own folder, with --force" 2 "$d" "x/" -- extract "$d/x/show.txt" "$d/x" --force

# ---- a full disk: a small file system of its own where one may be mounted ----
mkdir -p "$tmp/full"
if mount -t tmpfs -o size=8k tmpfs "$tmp/full" 2>/dev/null; then
  mnt=$tmp/full
  for entry in "${outputs[@]}"; do
    kind=${entry%%|*}
    [ "$kind" = --screenshot-at ] && continue  # needs a window
    # shellcheck disable=SC2046
    expect "$kind onto a full disk" 2 "$mnt" "out" -- $(args_for "${entry#*|}" "$mnt/out")
  done
  expect "extract onto a full disk" 2 "$mnt" "x" -- extract show.bin "$mnt/x"
else
  echo "skip full disk: no tmpfs can be mounted here"
fi

# ---- a signal while the output is written: a long run, stopped once it has begun writing ----
long=(
  "--trace|--headless show.bin --key-at 100000 --max-refreshes 1000000000 --trace OUT"
  "render .gif|render show.bin --key-at 80000 --duration 86400 -q -o OUT.gif"
  "render .wav|render show.bin --key-at 80000 --duration 86400 -q -o OUT.wav"
  "render .png series|render show.bin --key-at 80000 --refresh 0-100000 --duration 86400 -q -o OUT.png"
)
[ "$has_ffmpeg" = 1 ] && long+=("render .mp4|render show.bin --key-at 80000 --duration 86400 -q -o OUT.mp4")
signals=(INT TERM HUP)
n=0
for entry in "${long[@]}"; do
  kind=${entry%%|*}
  sig=${signals[$((n++ % 3))]}
  rm -rf "$d" && mkdir "$d"
  before=$(state "$d")
  # shellcheck disable=SC2046
  timeout 60 "$I" $(args_for "${entry#*|}" "$d/out") >out 2>err </dev/null &
  pid=$!
  # Once its temporary file or folder is there, the output is being written.
  for _ in $(seq 200); do [ -n "$(ls -A "$d")" ] && break; sleep 0.05; done
  sleep 0.3
  pkill -"$sig" -P "$pid" -x intro 2>/dev/null || kill -"$sig" "$pid"
  wait "$pid"
  got=$?
  after=$(state "$d")
  if [ "$got" != 130 ]; then bad "$kind, SIG$sig while writing" "exit $got (want 130)"
  elif [ "$before" != "$after" ]; then bad "$kind, SIG$sig while writing" "left behind: $(echo "$after" | head -n 4 | tr '\n' ' ')"
  else ok "$kind, SIG$sig while writing"; fi
done

# ---- inputs: a pipe, a read error, a huge sparse file ----
mkfifo pipe
truncate -s 4G huge.bin
limit=""
(ulimit -v 1000000 && "$I" --help >/dev/null 2>&1) && limit="ulimit -v 1000000"  # not under ASan
inputs=(
  "show file|--headless IN"
  "show file for render|render IN -o x.gif"
  "show file for info|info IN"
  "--text-screen|--headless show.bin --text-screen IN"
  "--into|build src/show.txt --into IN -o x.exe"
  "description|build IN -o x.bin"
  "picture|build desc-picture.txt -o x.bin"
  "script|build desc-script.txt -o x.bin"
  "tune|build desc-tune.txt -o x.bin"
  "bankFont|build desc-font.txt -o x.bin"
)
mkdir -p inputs
for source in pipe:"$tmp/pipe" "read error:/proc/self/mem" "4 GB file:$tmp/huge.bin"; do
  what=${source%%:*}
  file=${source#*:}
  for key in picture script tune "bankFont 0"; do
    printf '%s = %s\n' "$key" "$file" >"desc-${key%% *}.txt"
  done
  mv desc-bankFont.txt desc-font.txt
  for entry in "${inputs[@]}"; do
    kind=${entry%%|*}
    # shellcheck disable=SC2046,SC2086
    expect "$kind: $what" 2 inputs "$(basename "$file")" -- $(args_for "${entry#*|}" "$file")
    if [ -n "$limit" ] && [ "$what" = "4 GB file" ]; then
      # shellcheck disable=SC2046
      (eval "$limit"; timeout 20 "$I" $(args_for "${entry#*|}" "$file") >out 2>err </dev/null)
      code=$?
      [ "$code" = 2 ] && [ "$(wc -l <err)" = 1 ] && ok "$kind: $what under a memory limit" || bad "$kind: $what under a memory limit" "exit $code"
    fi
  done
done

# ---- standard output that cannot be written ----
for args in "info" "check" "--headless --key-at 0.5"; do
  # shellcheck disable=SC2086
  timeout 20 "$I" $args >/dev/full 2>err
  code=$?
  [ "$code" = 2 ] && [ "$(wc -l <err)" = 1 ] && ok "$args > /dev/full" || bad "$args > /dev/full" "exit $code"
done

# ---- option values and names ----
for v in 0 9223372036854775807 -1 ten; do
  expect "--max-refreshes $v" 2 inputs "--max-refreshes" -- --headless show.bin --max-refreshes "$v"
done
timeout 20 "$I" --headless show.bin --key-at 100 --max-refreshes 5 --trace limited.jsonl 2>err
code=$?
[ "$code" = 3 ] && tail -n 1 limited.jsonl | grep -q '"type":"exit","t_us":[0-9]*,"code":3' \
  && ok "a trace stopped by --max-refreshes ends with its exit record" \
  || bad "a trace stopped by --max-refreshes ends with its exit record" "exit $code, last: $(tail -n 1 limited.jsonl)"
expect "a name with a newline and an escape sequence" 2 inputs 'a\x0Ab\x1B[31m' -- info "$(printf 'a\nb\033[31m')"

exit $fail
