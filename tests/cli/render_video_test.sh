#!/usr/bin/env bash
# intro render to video through ffmpeg, and the message when ffmpeg is missing; the WAV's header.
set -u
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL $*"; exit 1; }
cd "$tmp"

# Without ffmpeg on PATH: exit code 2, a message that names it, no file.
PATH=/nonexistent "$INTRO" render -o v.mp4 --duration 1 2>err
[ $? = 2 ] || fail "missing ffmpeg: exit code"
grep -q 'ffmpeg' err || fail "missing ffmpeg: message does not name it: $(cat err)"
[ -z "$(ls -A | grep -v '^err$')" ] || fail "missing ffmpeg: files left: $(ls -A)"

# The WAV: 48 kHz, mono, 16-bit, as long as the run.
"$INTRO" render -o tune.wav --key-at 100 --duration 3
[ $? = 3 ] || fail "wav with --duration"
header=$(od -An -tx1 -N44 tune.wav | tr -d ' \n')
[ "${header:0:8}" = 52494646 ] || fail "not RIFF"
[ "${header:16:32}" = 57415645666d74201000000001000100 ] || fail "not PCM mono: ${header:16:32}"
[ "${header:48:8}" = 80bb0000 ] || fail "not 48 kHz"
[ "$(stat -c %s tune.wav)" = $((44 + 2 * 3 * 48000)) ] || fail "3 s at 48 kHz: $(stat -c %s tune.wav) bytes"

# --speaker-filter: flat is another sound of the same length; a GIF has no sound to filter.
"$INTRO" render -o flat.wav --key-at 100 --duration 3 --speaker-filter flat
[ $? = 3 ] || fail "flat wav"
[ "$(stat -c %s flat.wav)" = "$(stat -c %s tune.wav)" ] || fail "flat wav: another length"
cmp -s flat.wav tune.wav && fail "flat wav: the same samples as cone"
"$INTRO" render -o cone.wav --key-at 100 --duration 3 --speaker-filter cone
cmp -s cone.wav tune.wav || fail "cone wav: not the default sound"
"$INTRO" render -o s.gif --duration 1 --speaker-filter flat 2>err
[ $? = 2 ] || fail "--speaker-filter with a GIF: exit code"
grep -q -- '--speaker-filter' err || fail "--speaker-filter with a GIF: $(cat err)"
"$INTRO" render -o s.wav --duration 1 --speaker-filter loud 2>err
[ $? = 2 ] || fail "--speaker-filter loud: exit code"

if ! command -v ffprobe >/dev/null; then
  echo "skip render video: ffmpeg is not installed"
  exit 0
fi
for ext in mp4 mkv; do
  "$INTRO" render -o "v.$ext" --key-at 100 --duration 2 --scale 1
  [ $? = 3 ] || fail "$ext render"
  streams=$(ffprobe -v error -show_entries stream=codec_type,width,height -of csv=p=0 "v.$ext" | tr '\n' ' ')
  case "$streams" in *"video,320,240"*"audio"*) ;; *) fail "$ext streams: $streams" ;; esac
  frames=$(ffprobe -v error -select_streams v -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "v.$ext")
  [ "$frames" -ge 139 ] && [ "$frames" -le 141 ] || fail "$ext: $frames frames for 2 s at 70.086 Hz"
done
# 12 s, long enough to be encoded in stretches at once where there are processors for it: the
# joined file has every frame at its exact time (n x 1796 / 125875 s) and the whole sound.
"$INTRO" render -o long.mp4 --key-at 100 --duration 12 -q
[ $? = 3 ] || fail "12 s render"
ffprobe -v error -select_streams v -show_entries stream=time_base -of csv=p=0 long.mp4 |
  grep -qx 1/125875 || fail "12 s: time base"
ffprobe -v error -select_streams v -show_entries frame=pts -of csv=p=0 long.mp4 | tr -d , |
  awk 'NF { if ($1 != n * 1796) bad++; n++ } END { exit !(n == 841 && bad == 0) }' ||
  fail "12 s: frames not 841 at their times"
duration=$(ffprobe -v error -select_streams a -show_entries stream=duration -of csv=p=0 long.mp4)
[ "$duration" = 12.000000 ] || fail "12 s: sound of $duration s"
# The same bytes on one processor as on all of them.
if command -v taskset >/dev/null; then
  taskset -c 0 "$INTRO" render -o one.mp4 --key-at 100 --duration 12 -q
  cmp -s one.mp4 long.mp4 || fail "12 s: other bytes on one processor"
fi
# --fps: a common rate, each frame the refresh on screen at its time; not for other kinds.
"$INTRO" render -o f.mp4 --key-at 100 --duration 2 --scale 1 --fps 60
[ $? = 3 ] || fail "--fps 60 render"
rate=$(ffprobe -v error -select_streams v -show_entries stream=r_frame_rate -of csv=p=0 f.mp4)
[ "$rate" = 60/1 ] || fail "--fps 60: rate $rate"
frames=$(ffprobe -v error -select_streams v -count_frames -show_entries stream=nb_read_frames -of csv=p=0 f.mp4)
[ "$frames" -ge 119 ] && [ "$frames" -le 121 ] || fail "--fps 60: $frames frames for 2 s"
"$INTRO" render -o f.gif --duration 1 --fps 30 2>err
[ $? = 2 ] || fail "--fps with a GIF: exit code"
grep -q -- '--fps' err || fail "--fps with a GIF: $(cat err)"
[ -e f.gif ] && fail "--fps with a GIF: a file was written"
ls -A | grep -q '\.part-' && fail "temporary files left behind"
echo "ok   render video"
