#!/usr/bin/env bash
# Measures the choices behind `intro render -o OUT.mp4` on 30 s of the built-in show (640x480).
#
#   bench/video_encoder/measure.sh x264 [INTRO [PARAMS...]]
#       captures the frames the renderer sends (a stand-in ffmpeg keeps its input), then encodes
#       them with the renderer's H.264 settings plus each x264 parameter set of PARAMS (default:
#       the sets of docs/performance.md; "" is the settings alone), three encoder threads, and
#       prints CPU time, video bytes, and SSIM and PSNR against the frames sent.
#   bench/video_encoder/measure.sh timeline [INTRO]
#       one render through a stand-in ffmpeg that notes when each encoder ran: the sound's, the
#       picture's stretches and the join, in seconds from the start.
#
# Needs ffmpeg, GNU time (/usr/bin/time). INTRO defaults to build/intro.
set -u
mode=${1:-x264}
INTRO=$(realpath "${2:-build/intro}")
shift $(($# > 2 ? 2 : $#))
ffmpeg=$(command -v ffmpeg) || { echo "ffmpeg is needed" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
cd "$tmp"
render=(render -o v.mp4 --key-at 40 --duration 30 --force -q)

case "$mode" in
x264)
  # The picture's encoder reads frames from its standard input; the others are let through. On
  # one processor the render makes one stretch, so that one encoder is sent every frame in order.
  cat >bin/ffmpeg <<EOS
#!/bin/sh
case "\$*" in *rawvideo*) exec cat >"$tmp/frames.yuv" ;; esac
exec "$ffmpeg" "\$@"
EOS
  chmod +x bin/ffmpeg
  PATH="$tmp/bin:$PATH" taskset -c 0 "$INTRO" "${render[@]}" 2>/dev/null
  [ $# -gt 0 ] || set -- "" no-deblock=1 bframes=0 no-deblock=1:bframes=0 \
    no-deblock=1:bframes=0:no-8x8dct=1 no-deblock=1:bframes=0:no-8x8dct=1:me=dia \
    no-deblock=1:bframes=0:subme=1 rc-lookahead=5 aq-mode=0
  raw=(-f rawvideo -pixel_format yuv420p -video_size 640x480 -framerate 125875/1796)
  printf "%-40s %8s %10s %9s %7s\n" "x264 parameters" "CPU s" "bytes" "SSIM" "PSNR"
  for params in "$@"; do
    extra=()
    [ -n "$params" ] && extra=(-x264-params "$params")
    /usr/bin/time -f "%U %S" -o t.txt "$ffmpeg" -v error -nostdin "${raw[@]}" -i frames.yuv \
      -c:v libx264 -preset veryfast -crf 18 -threads 3 "${extra[@]}" -pix_fmt yuv420p -f mp4 -y s.mp4
    read -r user sys <t.txt
    scores=$("$ffmpeg" -hide_banner -nostdin -i s.mp4 "${raw[@]}" -i frames.yuv \
      -lavfi "[0:v][1:v]ssim;[0:v][1:v]psnr" -f null - 2>&1 |
      sed -n 's/.*SSIM.* All:\([0-9.]*\).*/\1/p; s/.*PSNR.* average:\([0-9.]*\).*/\1/p' | tr '\n' ' ')
    printf "%-40s %8.2f %10d %9s %7s\n" "${params:-(veryfast alone)}" "$(awk "BEGIN { print $user + $sys }")" \
      "$(stat -c %s s.mp4)" $scores
  done
  ;;
timeline)
  cat >bin/ffmpeg <<EOS
#!/bin/sh
start=\$(date +%s.%N)
"$ffmpeg" "\$@"; status=\$?
case "\$*" in *concat*) what=join ;; *rawvideo*) what=picture ;; *) what=sound ;; esac
echo "\$what \$start \$(date +%s.%N)" >>"$tmp/timeline.txt"
exit \$status
EOS
  chmod +x bin/ffmpeg
  t0=$(date +%s.%N)
  PATH="$tmp/bin:$PATH" "$INTRO" "${render[@]}" 2>/dev/null
  t1=$(date +%s.%N)
  sort -k2 timeline.txt | awk -v t0="$t0" -v t1="$t1" \
    '{ printf "%-8s %.2f .. %.2f s\n", $1, $2 - t0, $3 - t0 } END { printf "whole    %.2f s\n", t1 - t0 }'
  ;;
*)
  echo "usage: $0 x264|timeline [INTRO [PARAMS...]]" >&2
  exit 2
  ;;
esac
