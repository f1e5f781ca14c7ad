#!/usr/bin/env bash
# A show opened from the desktop (the desktop entry runs `intro --from-desktop FILE`): what
# refuses to play is shown in a message box titled "intro" as well as on standard error, with the
# same exit code; without --from-desktop no box opens; without a display it ends at once.
set -u
fail() { echo "FAIL $*"; exit 1; }

if ! "$INTRO" --help | grep -q -- --fullscreen; then
  echo "skip desktop message: this build has no live player (built without SDL2)"
  exit 0
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
printf 'hello' >not-a-show.intro
printf 'nonsense line\nmore = nonsense\n' >broken.txt
mkdir folder.intro
refused=(not-a-show.intro broken.txt folder.intro /nonexistent/show.intro)

if [ -z "${DESKTOP_TEST_IN_XVFB:-}" ]; then
  # With no display there is no box to show: the refusal is standard error's alone, at once.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$INTRO" --from-desktop not-a-show.intro 2>&1)
  [ $? = 2 ] || fail "no display: exit code, expected 2"
  case "$out" in *"not-a-show.intro: not a show"*) ;; *) fail "no display: $out" ;; esac
  echo "ok   desktop message without a display"
  command -v xvfb-run >/dev/null || fail "xvfb-run is missing (scripts/install-deps.sh --test installs it)"
  DESKTOP_TEST_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp -noreset" bash "$0"
fi

export SDL_AUDIODRIVER=dummy
# xdotool's search does not see SDL's box (it has no WM_CLASS); xwininfo finds it by its name.
for tool in xdotool xwininfo ffmpeg; do
  command -v $tool >/dev/null || fail "$tool is missing (scripts/install-deps.sh --test installs it)"
done
box_geometry() {  # "ID X Y WIDTH HEIGHT" of the window named intro, if there is one
  xwininfo -name intro 2>/dev/null | awk '/Window id:/ { id = $4 } /Absolute upper-left X/ { x = $4 }
    /Absolute upper-left Y/ { y = $4 } /Width:/ { w = $2 } /Height:/ { h = $2 }
    END { if (id) print id, x, y, w, h }'
}

for show in "${refused[@]}"; do
  # Standard error and the exit code of the command line, to compare with.
  timeout 10 "$INTRO" "$show" >/dev/null 2>plain.err
  plain_rc=$?
  [ $plain_rc = 2 ] || fail "$show: exit code $plain_rc without --from-desktop, expected 2"
  [ -z "$(box_geometry)" ] || fail "$show: a box opened without --from-desktop"

  "$INTRO" --from-desktop "$show" >desktop.out 2>desktop.err &
  pid=$!
  geometry=
  # Up to 30 s: a sanitizer build beside a full test run starts slowly. The program's own words
  # tell why when no box came.
  for _ in $(seq 300); do
    geometry=$(box_geometry) && [ -n "$geometry" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$geometry" ] || { kill "$pid" 2>/dev/null; fail "$show: no box named intro: $(cat desktop.err)"; }
  read -r wid x y w h <<<"$geometry"
  kill -0 "$pid" 2>/dev/null || fail "$show: the program did not wait for the box to be closed"
  # The box fits the screen (SDL does not break lines itself), and it has text on it: a picture
  # of it holds dark and light pixels in numbers.
  [ "$w" -le 1024 ] && [ "$x" -ge 0 ] || fail "$show: the box is wider than the screen: $geometry"
  ffmpeg -loglevel error -y -f x11grab -video_size "${w}x$h" -i "$DISPLAY+$x,$y" -frames:v 1 \
    -f rawvideo -pix_fmt gray box.gray || fail "$show: no picture of the box"
  python3 - box.gray <<'PY' || fail "$show: the box has no text on it"
import sys
pixels = open(sys.argv[1], "rb").read()
dark, light = sum(p < 96 for p in pixels), sum(p > 160 for p in pixels)
sys.exit(0 if dark > len(pixels) // 4 and light > 200 else f"dark {dark}, light {light}")
PY
  xdotool windowfocus --sync "$wid"
  xdotool key Return
  timeout 10 tail --pid="$pid" -f /dev/null || fail "$show: Return did not close the box"
  wait "$pid"
  rc=$?
  [ $rc = "$plain_rc" ] || fail "$show: exit code $rc with --from-desktop, $plain_rc without"
  cmp -s plain.err desktop.err || fail "$show: standard error differs: $(cat desktop.err)"
  [ -s desktop.out ] && fail "$show: something on standard output"
done
echo "ok   desktop message box: ${refused[*]}"

# A show that plays opens no box.
timeout 20 "$INTRO" --from-desktop --key-at 0.5 >/dev/null 2>played.err ||
  fail "the built-in show with --from-desktop: $(cat played.err)"
echo "ok   desktop launch of a show that plays"
