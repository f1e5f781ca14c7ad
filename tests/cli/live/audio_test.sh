#!/usr/bin/env bash
# No audio device: the show plays silently with one warning. Whatever the sound library finds (no server in an empty runtime folder, perhaps
# no card), the player's standard error holds at most its own one warning.
source "$(dirname "$0")/live_lib.sh"
start_display 640x480

# Played until its window is there and a picture saved, then stopped.
plays() {
  player --scale 1
  wait_window
  f12
  kill -INT $pid
  wait_exit 30
  [ $rc = 0 ] || fail "the show did not play: exit code $rc, $(cat err.txt)"
}
SDL_AUDIODRIVER=no-such-driver plays
grep -v '^intro: screenshot saved' err.txt >audio.err
[ "$(grep -c 'no audio device' audio.err)" = 1 ] || fail "audio warning: $(cat audio.err)"
[ "$(wc -l <audio.err)" = 1 ] || fail "more than the one warning: $(cat audio.err)"
echo "ok   live without an audio device"

unset SDL_AUDIODRIVER
XDG_RUNTIME_DIR="$tmp" plays
grep -v '^intro: screenshot saved' err.txt >sound.err
[ "$(wc -l <sound.err)" -le 1 ] || fail "sound library messages on stderr: $(cat sound.err)"
[ ! -s sound.err ] || grep -q '^intro: no audio device' sound.err || fail "stderr: $(cat sound.err)"
echo "ok   live standard error keeps the sound library's messages out"
