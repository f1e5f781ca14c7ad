#!/usr/bin/env bash
# The libretro core in Debian's RetroArch: under Xvfb, in a D-Bus session of its own (RetroArch's
# GameMode probe needs one), RetroArch loads the built core with a show, runs N frames and saves
# the core's own picture of the last one (video_gpu_screenshot off); it must be, pixel for pixel,
# `intro render`'s picture of refresh N - 1, and with run-ahead of 2 frames (which RetroArch offers
# only to cores whose information file says their states are deterministic, and which saves and
# loads a state every frame) of refresh N + 1. Before that, `cmake --install` must put the core
# and its information file where Debian's front ends look for them.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${INTRO_NATIVE_BUILD:-$PWD/build}
intro=$build/intro
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "libretro: FAIL $*" >&2; exit 1; }
[ -f "$build/intro_libretro.so" ] || fail "$build/intro_libretro.so was not built (-DINTRO_LIBRETRO=OFF?)"

# ---- installed where Debian's RetroArch looks (libretro_directory, libretro_info_path) ----
cmake --install "$build" --prefix "$tmp/usr" >/dev/null
multiarch=$(gcc -print-multiarch)
core=$tmp/usr/lib/$multiarch/libretro/intro_libretro.so
info=$tmp/usr/share/libretro/info/intro_libretro.info
[ -f "$core" ] || fail "the core is not installed in lib/$multiarch/libretro"
[ -f "$info" ] || fail "the information file is not installed in share/libretro/info"
for key in display_name authors supported_extensions corename license permissions display_version \
           supports_no_game savestate savestate_features; do
  grep -q "^$key = \"[^\"]*\"$" "$info" || fail "the information file has no $key = \"...\""
done
grep -q '^supports_no_game = "true"$' "$info" || fail "the information file says no content cannot play"
exported=$(nm -D --defined-only "$core" | awk '{print $3}' | grep -v '^retro_' || true)
[ -z "$exported" ] || fail "the core exports more than the retro_* entry points: $exported"

# ---- RetroArch ----
mkdir -p "$tmp/home" "$tmp/run"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_RUNTIME_DIR=$tmp/run
chmod 700 "$tmp/run"
config() {  # the settings every run has, and the run's own
  cat <<CFG
libretro_directory = "$(dirname "$core")"
libretro_info_path = "$(dirname "$info")"
video_gpu_screenshot = "false"
video_driver = "gl"
video_vsync = "false"
audio_enable = "false"
audio_sync = "false"
pause_nonactive = "false"
config_save_on_exit = "false"
savestate_directory = "$tmp/states"
savefile_directory = "$tmp/saves"
screenshot_directory = "$tmp"
CFG
  printf '%s\n' "$@"
}
# retroarch NAME FRAMES [SHOW] [SETTING...]: the screenshot at the end of FRAMES frames.
retroarch_shot() {
  local name=$1 frames=$2 show=$3
  shift 3
  config "$@" >"$tmp/$name.cfg"
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" dbus-run-session -- \
    timeout 120 retroarch --config "$tmp/$name.cfg" -L "$core" ${show:+"$show"} \
      --max-frames="$frames" --max-frames-ss --max-frames-ss-path="$tmp/$name.png" --verbose \
    >"$tmp/$name.log" 2>&1 || { tail -20 "$tmp/$name.log"; fail "$name: RetroArch failed"; }
  [ -s "$tmp/$name.png" ] || { tail -20 "$tmp/$name.log"; fail "$name: no screenshot"; }
}
# same NAME SHOW REFRESH: RetroArch's picture is the player's of that refresh.
same() {
  local name=$1 show=$2 refresh=$3
  "$intro" render ${show:+"$show"} --refresh "$refresh" --no-aspect-ratio -q -o "$tmp/$name-ref.png" ||
    fail "$name: intro render"
  for f in "$name" "$name-ref"; do
    ffmpeg -v error -i "$tmp/$f.png" -f rawvideo -pix_fmt rgb24 "$tmp/$f.rgb" || fail "$name: ffmpeg"
    ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=p=0 \
      "$tmp/$f.png" >"$tmp/$f.size"
  done
  cmp -s "$tmp/$name.size" "$tmp/$name-ref.size" ||
    fail "$name: RetroArch's picture is $(cat "$tmp/$name.size"), the player's $(cat "$tmp/$name-ref.size")"
  cmp -s "$tmp/$name.rgb" "$tmp/$name-ref.rgb" ||
    fail "$name: RetroArch's picture is not the player's refresh $refresh"
  echo "libretro: $name: RetroArch's frame is refresh $refresh ($(tr , x <"$tmp/$name.size"))"
}

"$intro" new "$tmp/starter" >/dev/null
retroarch_shot prompt 20 ""
same prompt "" 19  # the text screen the built-in show starts from
retroarch_shot builtin 600 ""
same builtin "" 599
retroarch_shot description 500 "$tmp/starter/show.txt"
same description "$tmp/starter/show.txt" 499
retroarch_shot run-ahead 600 "" 'run_ahead_enabled = "true"' 'run_ahead_frames = "2"'
grep -q "Run-Ahead unavailable" "$tmp/run-ahead.log" && fail "RetroArch offers no run-ahead for the core"
same run-ahead "" 601
echo "libretro: ok"
