#!/usr/bin/env bash
# The window's size at two desktop sizes under a window manager (Openbox, whose title bar and
# borders it asks for): by default the largest whole multiple whose framed window fits the
# desktop; a --scale beyond that brought down to it with one warning; the framed window on the
# screen. The minimum size is the same for both ways of drawing, and --drawing gpu on a
# software rasteriser (as under Xvfb) says once that cpu costs less.
source "$(dirname "$0")/live_lib.sh"
desktop=$1
start_display "$desktop" wm

geometry() { xwininfo -id "$wid" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width/ {w=$NF} /Height/ {h=$NF} END {print w "x" h "+" x "+" y}'; }
frame() { xprop -id "$wid" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ' '; }
opens_at() {  # $1: expected size, the rest: options; the framed window lies on the screen
  player --mute --no-remember "${@:2}"
  wait_window
  wait_until 5 "the window manager's frame" sh -c "xprop -id $wid _NET_FRAME_EXTENTS | grep -q ="
  local g f
  g=$(geometry)
  f=$(frame)
  kill -INT $pid
  wait_exit 15
  [ "${g%%+*}" = "$1" ] || fail "$desktop ${*:2}: window $g, expected $1"
  IFS=, read -r left right top bottom <<<"$f"
  IFS='x+' read -r w h x y <<<"$g"
  [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + w + right)) -le "${desktop%x*}" ] &&
    [ $((y + h + bottom)) -le "${desktop#*x}" ] || fail "$desktop ${*:2}: $g with frame $f is off the screen"
}

case $desktop in
  1920x1080) default=1280x960 square=1600x1000 fits=4 ;;
  1280x800) default=960x720 square=960x600 fits=3 ;;  # 1280x800 would fit without the title bar
esac
opens_at $default
[ ! -s err.txt ] || fail "default window: $(cat err.txt)"
opens_at $square --no-aspect-ratio
opens_at $default --scale 50
[ "$(cat err.txt)" = "intro: warning: --scale 50 does not fit the $desktop desktop; using --scale $fits" ] ||
  fail "--scale 50: $(cat err.txt)"

for drawing in cpu gpu; do
  player --mute --no-remember --drawing $drawing
  wait_window
  hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
  kill -INT $pid
  wait_exit 15
  grep -q "minimum size: 160 by 120" <<<"$hints" || fail "--drawing $drawing: no minimum size: $hints"
  # Xvfb has no graphics processor: OpenGL there, if any, rasterises in software.
  case $drawing in
    gpu) [ "$(grep -c 'warning: --drawing gpu draws here with' err.txt)" = 1 ] ||
      fail "--drawing gpu on a software rasteriser: $(cat err.txt)" ;;
    cpu) [ ! -s err.txt ] || fail "--drawing cpu: $(cat err.txt)" ;;
  esac
done
echo "ok   live window fits the $desktop desktop with its frame"
