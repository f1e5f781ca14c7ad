#!/usr/bin/env bash
# Without a display (none named, or one naming no server), whatever drivers SDL would fall back
# to: a one-line error naming the other ways to play, exit 2, nothing on stdout. SDL's invisible
# driver plays when it is asked for by name; a bad show is refused before any window opens.
source "$(dirname "$0")/live_lib.sh"

for case in unset x11 no-server; do
  case $case in
    unset) run() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$INTRO"; } ;;
    x11) run() { env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 10 "$INTRO"; } ;;
    no-server) run() { env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:59999 timeout 10 "$INTRO"; } ;;
  esac
  out=$(run 2>&1 >/dev/null)
  rc=$?
  [ $rc = 2 ] || fail "no display ($case): exit code $rc, expected 2"
  case "$out" in *"intro --headless"*"intro render"*) ;; *) fail "no display ($case): $out" ;; esac
  [ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || fail "no display ($case): more than one line: $out"
  [ -z "$(run 2>/dev/null)" ] || fail "no display ($case): stdout"
done
env -u DISPLAY SDL_VIDEODRIVER=offscreen timeout 20 "$INTRO" --key-at 0.5 >/dev/null 2>&1 ||
  fail "SDL_VIDEODRIVER=offscreen, asked for, did not play"
env -u DISPLAY "$INTRO" /nonexistent/show.exe 2>/dev/null
[ $? = 2 ] || fail "a missing show file is not refused with exit code 2"
echo "ok   live without a display"
