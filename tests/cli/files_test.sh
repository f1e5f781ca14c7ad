#!/usr/bin/env bash
# The program with good and bad show files: exit codes, standard output and standard error.
set -u
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# expect NAME CODE STDOUT_HEX STDERR_LINES -- args...
expect() {
  local name=$1 code=$2 out_hex=$3 err_lines=$4
  shift 5
  "$INTRO" "$@" >"$tmp/out" 2>"$tmp/err"
  local got=$?
  local got_hex
  got_hex=$(od -An -tx1 "$tmp/out" | tr -d ' \n')
  local lines
  lines=$(wc -l <"$tmp/err")
  if [ "$got" != "$code" ] || [ "$got_hex" != "$out_hex" ] || { [ "$err_lines" != "any" ] && [ "$lines" != "$err_lines" ]; }; then
    echo "FAIL $name: exit $got (want $code), stdout '$got_hex' (want '$out_hex'), $lines stderr lines (want $err_lines)"
    sed 's/^/  stderr: /' "$tmp/err"
    fail=1
  else
    echo "ok   $name"
  fi
}

# A bare payload image and a program file around it, taken from the built-in show.
"$INTRO" build --help >/dev/null 2>&1 || true
head -c 128464 /dev/zero >"$tmp/zero.bin"
{ printf 'MZ'; head -c 4664 /dev/zero; cat "$tmp/zero.bin"; } >"$tmp/prog.exe"
head -c 128463 /dev/zero >"$tmp/short.bin"
head -c 128465 /dev/zero >"$tmp/long.bin"
: >"$tmp/empty.bin"
{ printf 'MZ'; head -c 100 /dev/zero; } >"$tmp/smallprog.exe"
head -c 4000 /dev/zero >"$tmp/screen.txt"
head -c 3999 /dev/zero >"$tmp/badscreen.txt"
mkdir "$tmp/dir"
cp "$tmp/zero.bin" "$tmp/unreadable.bin"; chmod 000 "$tmp/unreadable.bin"

expect "built-in show" 0 0d 0 -- --headless --key-at 1
expect "payload image" 0 0d 0 -- --headless "$tmp/zero.bin" --key-at 0.5
expect "program file" 0 0d 0 -- --headless "$tmp/prog.exe" --key-at 0.5
expect "text screen" 0 0d 0 -- --headless "$tmp/zero.bin" --key-at 0.5 --text-screen "$tmp/screen.txt"
expect "missing file" 2 "" 1 -- --headless "$tmp/nothing.bin"
expect "directory" 2 "" 1 -- --headless "$tmp/dir"
expect "empty file" 2 "" 1 -- --headless "$tmp/empty.bin"
expect "one byte short" 2 "" 1 -- --headless "$tmp/short.bin"
expect "one byte long" 2 "" 1 -- --headless "$tmp/long.bin"
expect "small program file" 2 "" 1 -- --headless "$tmp/smallprog.exe"
expect "bad text screen" 2 "" 1 -- --headless "$tmp/zero.bin" --text-screen "$tmp/badscreen.txt"
if [ "$(id -u)" != 0 ]; then
  expect "unreadable file" 2 "" 1 -- --headless "$tmp/unreadable.bin"
fi
expect "bad option" 2 "" any -- --headless --no-such-option
expect "run limit" 3 "" 1 -- --headless "$tmp/zero.bin" --key-at 100 --max-refreshes 10
"$INTRO" --help >"$tmp/help" 2>&1 && grep -q -- --headless "$tmp/help" && echo "ok   help" || { echo "FAIL help"; fail=1; }

exit $fail
