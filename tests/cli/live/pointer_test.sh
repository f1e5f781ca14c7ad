#!/usr/bin/env bash
# The pointer: shown after it moves over the picture, hidden about two seconds later; in full
# screen hidden even while it moves. The cursor the server shows is read through XFixes.
source "$(dirname "$0")/live_lib.sh"
start_display 640x480

pointer_is() { [ "$(python3 "$tools" pointer)" = "$1" ]; }
player --scale 1 --mute
wait_window
xdotool mousemove --window "$wid" 150 110
wait_until 5 "the pointer to show after it moved" pointer_is shown
moved=$SECONDS
wait_until 5 "the pointer to hide once it stood still" pointer_is hidden
[ $((SECONDS - moved)) -ge 1 ] || fail "the pointer hid at once, not after it stood still"
xdotool mousemove --window "$wid" 170 110
wait_until 5 "the pointer to show again when it moved" pointer_is shown
kill -INT $pid
wait_exit 15
player --fullscreen --mute
wait_window
xdotool mousemove --window "$wid" 150 110
f12  # the window has handled the motion
pointer_is hidden || fail "pointer shown in full screen"
kill -INT $pid
wait_exit 15
echo "ok   live pointer hidden"
