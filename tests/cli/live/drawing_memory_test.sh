#!/usr/bin/env bash
# Left to the player, the way of drawing is found out beside the window and remembered for the
# display (Xvfb has no graphics processor: the CPU); the next start takes it at once.
source "$(dirname "$0")/live_lib.sh"
start_display 640x480

player --key-at 0.3 --mute --no-remember
wait_exit 30
[ $rc = 0 ] || fail "--drawing auto did not play: $(cat err.txt)"
remembered() { grep -q "DISPLAY=$DISPLAY "$'\t'"cpu\$" cache/intro/drawing 2>/dev/null; }
wait_until 10 "the drawing path to be remembered ($(cat cache/intro/drawing 2>&1))" remembered
player --key-at 0.3 --mute --no-remember
wait_exit 30
[ $rc = 0 ] || fail "--drawing auto, remembered, did not play: $(cat err.txt)"
echo "ok   live window remembers its way of drawing"
