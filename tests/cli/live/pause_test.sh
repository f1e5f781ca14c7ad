#!/usr/bin/env bash
# Pause, as the PC had it: the picture and its cycling hold (pictures F12 saves while paused are
# the same), the title says so, and the next key only resumes (the show goes on: a picture then
# differs). Alt+Pause holds the whole player the same way until Alt+Pause again, and a key in
# between does nothing; then a key ends the show. F12 is the barrier: keys are handled in order,
# so once its file is there the keys before it have been handled.
source "$(dirname "$0")/live_lib.sh"
start_display 640x480

player --scale 1 --mute
wait_window
f12_settled_differs() {  # F12 until a picture differs from $1
  local end=$((SECONDS + 10))
  while true; do
    f12
    cmp -s "$1" "$shot" || return 0
    [ $SECONDS -lt $end ] || fail "$2: the picture did not move within 10 s"
  done
}
keys Pause
wait_title '*(paused; a key goes on)'
f12_settled
held=$shot
f12
cmp -s "$held" "$shot" || fail "Pause: the picture moved while paused"
keys a
wait_title 'intro: built-in show'
f12_settled_differs "$held" "after Pause"
kill -0 $pid 2>/dev/null || fail "the key that ended the Pause also ended the show"

keys alt+Pause
wait_title '*(paused; Alt+Pause goes on)'
f12_settled
held=$shot
keys a  # held: a key does nothing
f12
cmp -s "$held" "$shot" || fail "Alt+Pause: the picture moved while held"
kill -0 $pid 2>/dev/null || fail "a key during Alt+Pause ended the show"
keys alt+Pause
wait_title 'intro: built-in show'
f12_settled_differs "$held" "after Alt+Pause"
keys a
wait_exit 10
[ $rc = 0 ] || fail "paused show: exit code $rc"
only_carriage_return || fail "paused show: stdout"
echo "ok   live Pause and Alt+Pause"
