#!/usr/bin/env bash
# Closing the window, Ctrl+C and SIGTERM (also while F12 saves a picture) end the show at once,
# with the carriage return and exit 0; a
# display that goes away (the connection killed) ends it with exit code 4 and one line; the
# title names the show with its control bytes written out.
source "$(dirname "$0")/live_lib.sh"
start_display 640x480

# A show whose exit transition (columns wiped from the right) takes 6.8 s, so that "at once" can
# be told from it with room to spare on a busy machine.
"$INTRO" new slow >/dev/null || fail "intro new"
sed -i 's/^exitEffect = .*/exitEffect = 3/' slow/show.txt
"$INTRO" build slow/show.txt -o slow.bin || fail "intro build"

ends_at_once() {  # $1: what ends it
  player slow.bin --scale 1 --mute
  wait_window
  case "$1" in
    close) python3 "$tools" close "$wid" ;;
    ctrl-c) kill -INT $pid ;;
    sigterm) kill -TERM $pid ;;
    sigterm-after-f12)  # the moment a screenshot is being saved
      keys F12
      kill -TERM $pid ;;
  esac
  wait_exit 4 "$1"  # at once: no exit transition
  [ $rc = 0 ] || fail "$1: exit code $rc"
  only_carriage_return || fail "$1: stdout is not one carriage return"
}
ends_at_once close
ends_at_once ctrl-c
ends_at_once sigterm
for _ in 1 2 3; do ends_at_once sigterm-after-f12; done
echo "ok   live window close, Ctrl+C, SIGTERM and SIGTERM after F12"

command -v xkill >/dev/null || fail "xkill is missing (x11-utils; scripts/install-deps.sh --test installs it)"
player --scale 1 --mute
wait_window
xkill -id "$wid" >/dev/null
wait_exit 15
[ $rc = 4 ] || fail "a lost display: exit code $rc, expected 4: $(cat err.txt)"
[ "$(cat err.txt)" = "intro: the display went away (its connection closed); the show stopped" ] ||
  fail "a lost display: $(cat err.txt)"
echo "ok   live lost display"

"$INTRO" new show >/dev/null || fail "intro new"
name=$(printf 'odd\033]0;x\aname.bin')
"$INTRO" build show/show.txt -o "$name" || fail "intro build"
player "$name" --scale 1 --mute
wait_window
wait_title 'intro: odd\\x1B]0;x\\x07name.bin'
kill -INT $pid
wait_exit 15
echo "ok   live title with control bytes written out"
