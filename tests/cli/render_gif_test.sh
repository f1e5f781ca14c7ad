#!/usr/bin/env bash
# intro render to GIF and PNG, checked with ffmpeg's own decoders: a GIF of 10 virtual seconds
# lasts 10 s, every frame decodes, and the GIF shows what the PNG snapshots of the same refreshes
# show, pixel for pixel.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; exit 1; }
if ! command -v ffmpeg >/dev/null || ! command -v ffprobe >/dev/null; then
  echo "skip render gif: ffmpeg is not installed"
  exit 0
fi
cd "$tmp"

"$INTRO" render -o ten.gif --key-at 30 --duration 10
[ $? = 3 ] || fail "a render stopped by --duration exits with 3"
duration=$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 ten.gif)
awk -v d="$duration" 'BEGIN { exit !(d >= 9.98 && d <= 10.02) }' || fail "GIF of 10 s lasts $duration s"
frames=$(ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of default=nw=1:nk=1 ten.gif)
[ "$frames" -gt 250 ] || fail "only $frames frames in 10 s"
ffmpeg -v error -xerror -i ten.gif -f null - || fail "ffmpeg finds errors in the GIF"
[ "$(ffprobe -v error -show_entries stream=width,height -of csv=p=0 ten.gif)" = "640,480" ] ||
  fail "default GIF size"

# Frames of the GIF against PNG snapshots of the refreshes showing at the same moments: the
# start screen, the picture with its band, the exit. Where pictures change at every refresh
# (fades), the GIF leaves some out, so the frame may show one of the two refreshes before; and a
# frame starts at its true start rounded to the centisecond, so it may show the next one.
"$INTRO" render -o whole.gif --key-at 6 || fail "whole show"
# (ffmpeg's fps filter gives the frame showing at each hundredth of a second.)
for cs in 15 150 301 550 620; do
  t=$(awk -v cs="$cs" 'BEGIN { printf "%.2f", cs / 100 }')
  n=$(awk -v cs="$cs" 'BEGIN { print int(cs / 100 * 25175000 / 359200) }')
  rm -f shot*.png
  "$INTRO" render -o shot.png --key-at 6 --refresh $((n - 2))-$((n + 1)) || fail "snapshots at $t"
  ffmpeg -v error -i whole.gif -vf "fps=100,select=eq(n\,$cs)" -frames:v 1 -f rawvideo \
    -pix_fmt rgb24 -y gif.rgb || fail "decode GIF at $t"
  found=
  for png in shot-*.png; do
    ffmpeg -v error -i "$png" -f rawvideo -pix_fmt rgb24 -y png.rgb || fail "decode $png"
    cmp -s gif.rgb png.rgb && found=$png
  done
  [ -n "$found" ] || fail "the GIF at $t s shows none of the refreshes $((n - 2)) to $((n + 1))"
done

# Sizes: --scale, --size, and each mode's own dots.
"$INTRO" render -o s.png --at 3 --scale 1 || fail "scale 1"
"$INTRO" render -o z.png --at 3 --size 333x201 || fail "size"
"$INTRO" render -o r.png --at 3 --no-aspect-ratio || fail "raw graphics"
"$INTRO" render -o t.png --at 0.05 --no-aspect-ratio --scale 2 || fail "raw text"
for pair in "s.png 320,240" "z.png 333,201" "r.png 320,200" "t.png 1440,800"; do
  set -- $pair
  [ "$(ffprobe -v error -show_entries stream=width,height -of csv=p=0 "$1")" = "$2" ] || fail "size of $1"
done
echo "ok   render gif"
