#!/usr/bin/env bash
# intro SHOW.txt --watch: a saved change to a file the description names restarts the show in the
# same window; a fault goes to standard error while the last good show plays on; Ctrl+C still
# ends it. Runs with SDL's invisible video driver, asked for by name.
set -u
fail() { echo "FAIL $*"; exit 1; }
if ! "$INTRO" --help | grep -q -- --fullscreen; then
  echo "skip live watch: this build has no live player (built without SDL2)"
  exit 0
fi
tmp=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
"$INTRO" new show >/dev/null || fail "intro new"

"$INTRO" build show/show.txt -o show.bin || fail build
"$INTRO" show.bin --watch 2>err.txt; rc=$?
[ $rc = 2 ] && grep -q 'needs a show description' err.txt || fail "--watch on a payload: exit $rc, $(cat err.txt)"

# wait_for FILE PATTERN SECONDS
wait_for() {
  local i
  for ((i = 0; i < $3 * 10; i++)); do grep -q "$2" "$1" && return 0; sleep 0.1; done
  return 1
}

# The player runs until Ctrl+C (no key comes); a picture at 0.2 s says it has started.
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$INTRO" show/show.txt --watch --mute \
  --key-at 100000 --screenshot-at 0.2 started.png >out.txt 2>err.txt &
pid=$!
for ((i = 0; i < 150; i++)); do [ -s started.png ] && break; sleep 0.1; done
[ -s started.png ] || fail "the player did not start: $(cat err.txt)"
cp show/script.txt good.txt
printf 'Hello [Tc] there\n' >show/script.txt  # no end marker: does not build
wait_for err.txt 'script.txt:1:7: error: \[Tc\] there' 15 || fail "no error for a broken script: $(cat err.txt)"
kill -0 "$pid" 2>/dev/null || fail "the player stopped at a broken script"
cp good.txt show/script.txt
wait_for err.txt 'the show starts again' 15 || fail "no restart after the mend: $(cat err.txt)"
kill -0 "$pid" 2>/dev/null || fail "the player stopped after the restart"
kill -INT "$pid"
wait "$pid"; rc=$?
pid=
[ $rc = 0 ] || fail "exit code $rc after Ctrl+C: $(cat err.txt)"
[ "$(od -An -tx1 out.txt | tr -d ' \n')" = 0d ] || fail "standard output: $(od -c out.txt)"
[ "$(grep -c 'starts again' err.txt)" = 1 ] || fail "restarts: $(cat err.txt)"
echo "ok   --watch"

# A show that does not build at the start: the window opens all the same, on a black picture, with
# the fault in its title (and on the picture); the show plays once a save mends it. In an X server
# of its own (Xvfb), so that the title can be read.
command -v xvfb-run >/dev/null && command -v xdotool >/dev/null ||
  fail "xvfb-run or xdotool is missing (scripts/install-deps.sh --test installs them)"
printf 'Hello [Tc] there\n' >show/script.txt
cat >broken.sh <<'EOF2'
"$INTRO" show/show.txt --watch --mute --key-at 100000 >broken.out 2>broken.err &
pid=$!
wid=$(timeout 15 xdotool search --sync --name '^intro: show.txt: .*script.txt:1:7: error: \[Tc\] there' | head -n 1)
[ -n "$wid" ] || { echo "no window titled with the fault: $(cat broken.err)"; kill $pid; exit 1; }
kill -0 $pid 2>/dev/null || { echo "the player stopped"; exit 1; }
cp good.txt show/script.txt
timeout 15 xdotool search --sync --name '^intro: show.txt$' >/dev/null ||
  { echo "title after the mend: $(xdotool getwindowname "$wid")"; kill $pid; exit 1; }
grep -q 'the show starts again' broken.err || { echo "no restart: $(cat broken.err)"; kill $pid; exit 1; }
kill -INT $pid
wait $pid || { echo "exit code $? after Ctrl+C"; exit 1; }
EOF2
# In an X server the system's desktop bus and graphics drivers allocate what LeakSanitizer cannot
# tell from the player's (as in live_window_test): no leak checks there.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 SDL_AUDIODRIVER=dummy INTRO=$INTRO \
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash broken.sh ||
  fail "a show that does not build at the start: $(cat broken.err 2>/dev/null)"
grep -q '^intro: show/show.txt: .*does not build\|script.txt:1:7: error' broken.err ||
  fail "the fault on standard error: $(cat broken.err)"
echo "ok   --watch on a show that does not build at the start"
