#!/usr/bin/env bash
# What the window says over the picture: paused, the overlay says so (and names F12's file);
# the help is drawn over the picture and hidden again; the pictures saved at window size have
# none of it, and the screen elsewhere is the saved picture. Ctrl+Pause, the PC's Break, only
# resumes inside a pause and then ends the show.
source "$(dirname "$0")/live_lib.sh"
start_display 800x600

png_size() { python3 -c "import struct,sys; print('%dx%d' % struct.unpack('>II', open(sys.argv[1],'rb').read()[16:24]))" "$1"; }
# The screen (the window's 640x480 picture stands at 80,60 on it) against a picture F12 saved at
# window size: $1 "same" or "differs" at the points of $2 (a Python expression).
against_saved() {
  python3 "$tools" screenshot screen.png
  python3 - "$here" "$shot" "$1" "$2" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import live_tools as t
_, _, screen = t.read_png("screen.png")
_, _, saved = t.read_png(sys.argv[2])
differ = [(x, y) for x, y in eval(sys.argv[4]) if screen(x + 80, y + 60) != saved(x, y)]
if sys.argv[3] == "same" and differ:
    sys.exit(f"the screen differs from the saved picture at {differ[:3]}")
if sys.argv[3] == "differs" and len(differ) < 10:
    sys.exit(f"the screen shows the saved picture there ({len(differ)} points differ)")
PY
}
corner='[(x, y) for x in range(12, 100, 2) for y in range(12, 28, 2)]'
middle='[(x, y) for x in range(200, 440, 8) for y in range(150, 330, 8)]'
elsewhere='[(x, y) for x in range(0, 640, 16) for y in range(440, 480, 4)]'

player --scale 2 --mute --screenshot-size window --pause-at 2
wait_window
wait_title '*paused*'
f12_settled
[ "$(png_size "$shot")" = 640x480 ] || fail "--screenshot-size window saved $(png_size "$shot")"
against_saved differs "$corner" || fail "no overlay over the picture"
against_saved same "$elsewhere" || fail "paused, the picture moved"
keys F1
f12
against_saved differs "$middle" || fail "no help over the picture"
keys F1
f12
against_saved same "$middle" || fail "the help is not hidden again"
keys ctrl+Pause  # Break inside a pause only resumes (the unit tests see that no key is left)
wait_title 'intro: built-in show'
kill -0 $pid 2>/dev/null || fail "Ctrl+Pause inside a pause ended the show"
keys ctrl+Pause
wait_exit 10
[ $rc = 0 ] || fail "Ctrl+Pause: exit code $rc"
only_carriage_return || fail "Ctrl+Pause: stdout"
echo "ok   live help over the picture; Ctrl+Pause is Break"

