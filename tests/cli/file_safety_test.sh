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
  expect "extract onto a full disk, folders above made" 2 "$mnt" "x" -- extract show.bin "$mnt/p/q/x"
  expect "new onto a full disk" 2 "$mnt" "x" -- new "$mnt/x"
  expect "new onto a full disk, folders above made" 2 "$mnt" "x" -- new "$mnt/p/q/x"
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

# ---- a signal at any moment of a short command, from its start to its end (its final flush and
# rename included): exit code 130 and nothing left, or the command has finished and its output
# is whole. A signal before the program's first instruction ends it as the signal does.
moments=(
  "build -o|build src/show.txt -o OUT"
  "--trace|--headless show.bin --key-at 1 --trace OUT"
  "render .gif|render show.bin --key-at 1 -q -o OUT.gif"
  "render .png series|render show.bin --refresh 0-40 -q -o OUT.png"
  "extract|extract show.bin OUT"
  "new|new OUT"
)
program=$(readlink -f "$I")
for entry in "${moments[@]}"; do
  kind=${entry%%|*}
  rm -rf "$d" && mkdir "$d"
  empty=$(state "$d")
  started=$EPOCHREALTIME
  # shellcheck disable=SC2046
  timeout 60 "$I" $(args_for "${entry#*|}" "$d/out") >/dev/null 2>err </dev/null || { bad "$kind, whole" "exit $?"; continue; }
  took_us=$(( (${EPOCHREALTIME/./} - ${started/./}) ))
  whole=$(state "$d")
  wrong=""
  for i in $(seq 0 15); do
    sig=${signals[$((i % 3))]}
    rm -rf "$d" && mkdir "$d"
    # shellcheck disable=SC2046
    "$I" $(args_for "${entry#*|}" "$d/out") >/dev/null 2>err </dev/null &
    pid=$!
    # From the moment the program runs (before, the signal would reach this shell's own child).
    while [ -e /proc/$pid ] && [ "$(readlink /proc/$pid/exe)" != "$program" ]; do :; done
    sleep "$(printf '0.%06d' $((took_us * i / 14 % 1000000)))"
    kill -"$sig" "$pid" 2>/dev/null
    { wait "$pid"; } 2>/dev/null
    got=$?
    after=$(state "$d")
    case $got in
      130) [ "$after" = "$empty" ] || wrong+=" SIG$sig after $((took_us * i / 14)) us: 130 with files left;" ;;
      0) [ "$after" = "$whole" ] || wrong+=" SIG$sig after $((took_us * i / 14)) us: 0 without the whole output;" ;;
      129 | 143) [ "$after" = "$empty" ] || [ "$after" = "$whole" ] || wrong+=" SIG$sig: ended by it, with part of the output;" ;;
      *) wrong+=" SIG$sig after $((took_us * i / 14)) us: exit $got;" ;;
    esac
  done
  [ -z "$wrong" ] && ok "$kind, a signal at any moment" || bad "$kind, a signal at any moment" "$wrong"
done

# ---- inputs: a pipe, a read error, a huge sparse file, PNG files that claim gigabytes ----
mkfifo pipe
truncate -s 4G huge.bin
# A PNG whose second chunk claims 2 GiB (41 bytes), and 16 MiB of zlib's zeros (17 GB inflated)
# after a picture's rows, in one chunk of image data and in chunks of 8 KiB.
python3 - <<'PNG'
import struct, zlib
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
head = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 320, 200, 8, 3, 0, 0, 0))
open('claim.png', 'wb').write(head + struct.pack('>I', 0x7FFFFFFF) + b'tEXt')
def zeros(size):
    # Full flushes cut zlib's stream into identical pieces; every inflated byte is 0, so the
    # stream's Adler-32 is 1 + (bytes << 16).
    c, z = zlib.compressobj(9), bytes(1 << 24)
    first = c.compress(z) + c.flush(zlib.Z_FULL_FLUSH)
    piece = c.compress(z) + c.flush(zlib.Z_FULL_FLUSH)
    count = (size - len(first)) // len(piece)
    inflated = (count + 1) * len(z)
    return first + piece * count + b'\x03\x00' + struct.pack('>I', (inflated % 65521) << 16 | 1)
head += chunk(b'PLTE', bytes(768))
s = zeros((16 << 20) - 4096)
open('zeros.png', 'wb').write(head + chunk(b'IDAT', s) + chunk(b'IEND', b''))
s = zeros((16 << 20) - 32768)
many = b''.join(chunk(b'IDAT', s[i:i + 8192]) for i in range(0, len(s), 8192))
open('zeros-in-chunks.png', 'wb').write(head + many + chunk(b'IEND', b''))
PNG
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
for source in pipe:"$tmp/pipe" "read error:/proc/self/mem" "4 GB file:$tmp/huge.bin" \
  "PNG claiming 2 GiB:$tmp/claim.png" "16 MiB of compressed zeros:$tmp/zeros.png" \
  "16 MiB of compressed zeros in 8 KiB chunks:$tmp/zeros-in-chunks.png"; do
  what=${source%%:*}
  file=${source#*:}
  for key in picture script tune "bankFont 0"; do
    printf '%s = %s\n' "$key" "$file" >"desc-${key%% *}.txt"
  done
  mv desc-bankFont.txt desc-font.txt
  for entry in "${inputs[@]}"; do
    kind=${entry%%|*}
    # A PNG file is read as a picture or a font sheet; as anything else it is only a bad file.
    case $what in *PNG* | *zeros*) case $kind in picture | bankFont) ;; *) continue ;; esac ;; esac
    # shellcheck disable=SC2046,SC2086
    expect "$kind: $what" 2 inputs "$(basename "$file")" -- $(args_for "${entry#*|}" "$file")
    if [ -n "$limit" ] && [ "$what" != pipe ] && [ "$what" != "read error" ]; then
      # shellcheck disable=SC2046
      (eval "$limit"; timeout 20 "$I" $(args_for "${entry#*|}" "$file") >out 2>err </dev/null)
      code=$?
      [ "$code" = 2 ] && [ "$(wc -l <err)" = 1 ] && ok "$kind: $what under a memory limit" || bad "$kind: $what under a memory limit" "exit $code"
    fi
  done
done

# ---- standard output and error that cannot be written, or are closed ----
for args in "info" "check" "--headless --key-at 0.5" "--help" "help" "help render" "render --help" \
  "--version" "--version --verbose"; do
  # shellcheck disable=SC2086
  timeout 20 "$I" $args >/dev/full 2>err
  code=$?
  [ "$code" = 2 ] && [ "$(wc -l <err)" = 1 ] && ok "$args > /dev/full" || bad "$args > /dev/full" "exit $code"
done
# A list of files that cannot be written keeps them from landing: exit code 0 exactly when they
# are in place.
for args in "extract show.bin listed" "new listed"; do
  rm -rf listed
  # shellcheck disable=SC2086
  timeout 20 "$I" $args >/dev/full 2>err
  code=$?
  [ "$code" = 2 ] && [ "$(wc -l <err)" = 1 ] && [ ! -e listed ] && ok "${args%% *} > /dev/full" || bad "${args%% *} > /dev/full" "exit $code, $(ls listed 2>/dev/null | wc -l) files left"
done
# A warning that standard error cannot take fails the command before its output lands.
printf 'picture = src/picture.png\nscript = src/script.txt\ntune = src/tune.mml\nbankFont 4 = font.png\n' >warned.txt
rm -f warned.bin
timeout 20 "$I" build warned.txt -o warned.bin 2>/dev/full
code=$?
[ "$code" = 2 ] && [ ! -e warned.bin ] && ok "build with a warning, standard error full" || bad "build with a warning, standard error full" "exit $code"
timeout 20 "$I" build warned.txt -o warned.bin 2>err
code=$?
[ "$code" = 0 ] && [ -s warned.bin ] && grep -q warning err && ok "build with a warning" || bad "build with a warning" "exit $code"
timeout 20 "$I" --headless --key-at 0.5 --nope 2>/dev/full
code=$?
[ "$code" = 2 ] && ok "a bad option, standard error full" || bad "a bad option, standard error full" "exit $code"
# Closed descriptors are opened on /dev/null first: the trace, opened next, never gets the show's
# carriage return nor a message.
rm -f closed.jsonl
timeout 20 "$I" --headless show.bin --key-at 0.5 --trace closed.jsonl >&- 2>&-
code=$?
if [ "$code" = 0 ] && ! grep -q $'\r' closed.jsonl && tail -n 1 closed.jsonl | grep -q '"type":"exit"'; then ok "--trace with standard output and error closed"
else bad "--trace with standard output and error closed" "exit $code, $(grep -c $'\r' closed.jsonl) carriage returns in the trace"; fi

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
