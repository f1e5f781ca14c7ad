#!/usr/bin/env bash
# The live player in a real X server (Xvfb) with SDL's dummy audio: the window shows the same
# refresh as the offline snapshot of that time, scaled; keys, window close and Ctrl+C end the
# show as they should; without a display it says what to use instead.
set -u
fail() { echo "FAIL $*"; exit 1; }

if ! "$INTRO" --help | grep -q -- --fullscreen; then
  echo "skip live window: this build has no live player (built without SDL2)"
  exit 0
fi

if [ -z "${LIVE_TEST_IN_XVFB:-}" ]; then
  # Without a display (none named, or one naming no server), whatever drivers SDL would fall
  # back to: a one-line error naming the other ways to play, exit 2, nothing on stdout.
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
  # SDL's invisible driver plays when it is asked for by name.
  env -u DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 20 "$INTRO" --key-at 0.5 \
    >/dev/null 2>&1 || fail "SDL_VIDEODRIVER=offscreen, asked for, did not play"
  # A bad show is refused before any window opens.
  env -u DISPLAY "$INTRO" /nonexistent/show.exe 2>/dev/null
  [ $? = 2 ] || fail "a missing show file is not refused with exit code 2"
  echo "ok   live without a display"

  command -v xvfb-run >/dev/null || fail "xvfb-run is missing (scripts/install-deps.sh --test installs it)"
  LIVE_TEST_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0"
fi

export SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
export XDG_CACHE_HOME="$tmp/cache"  # the drawing path the player remembers, not the user's
command -v xdotool >/dev/null || fail "xdotool is missing (scripts/install-deps.sh --test installs it)"

# Decodes 8-bit PNGs (palette, RGB or RGBA) with the standard library alone, and compares a
# window capture with an offline snapshot. Modes: exact (every pixel), centres (the middle of
# each source pixel's block, within a tolerance, for sharp scaling).
cat >compare.py <<'EOF'
import struct, sys, zlib

def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, palette = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            w, h, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour in (2, 3, 6), (path, depth, colour)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    bpp = {2: 3, 3: 1, 6: 4}[colour]
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    def pixel(x, y):
        r = rows[y]
        if colour == 3:
            i = r[x] * 3
            return tuple(palette[i:i + 3])
        return tuple(r[x * bpp:x * bpp + 3])
    return w, h, pixel

mode, live_path, ref_path = sys.argv[1:4]
lw, lh, live = read_png(live_path)
rw, rh, ref = read_png(ref_path)
if (lw, lh) != (rw, rh):
    sys.exit(f"sizes differ: window {lw}x{lh}, snapshot {rw}x{rh}")
if mode == "exact":
    points, tolerance = [(x, y) for y in range(lh) for x in range(lw)], 0
else:
    sw, sh, tolerance = int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
    points = [((2 * sx + 1) * lw // (2 * sw), (2 * sy + 1) * lh // (2 * sh))
              for sy in range(sh) for sx in range(sw)]
bad = [(x, y, live(x, y), ref(x, y)) for x, y in points
       if max(abs(p - q) for p, q in zip(live(x, y), ref(x, y))) > tolerance]
if bad:
    sys.exit(f"{len(bad)} of {len(points)} pixels differ, first {bad[:3]}")
EOF

# The window at a known virtual time against the offline snapshot of the same refresh, through
# both ways of drawing; 3.5 s is in the main loop of the built-in show. The four runs play side
# by side.
pids=()
for drawing in cpu gpu; do
  "$INTRO" --drawing $drawing --scale 2 --no-aspect-ratio --key-at 3.7 \
    --screenshot-at 3.5 "live-$drawing-2x.png" --screenshot-at 3.6 "live-$drawing-2x-b.png" \
    >"$drawing-2x.out" 2>"$drawing-2x.err" &
  pids+=($!)
  "$INTRO" --drawing $drawing --scale 3 --key-at 3.6 --screenshot-at 3.5 "live-$drawing-43.png" \
    >/dev/null 2>"$drawing-43.err" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || fail "a screenshot run failed: $(cat ./*.err)"; done
for drawing in cpu gpu; do
  [ "$(od -An -tx1 "$drawing-2x.out" | tr -d ' \n')" = 0d ] || fail "$drawing: stdout"
done
"$INTRO" render --key-at 3.7 --at 3.5 --scale 2 --no-aspect-ratio -q -o ref-2x.png || fail "render 2x"
"$INTRO" render --key-at 3.7 --at 3.6 --scale 2 --no-aspect-ratio -q -o ref-2x-b.png || fail "render b"
"$INTRO" render --key-at 3.7 --at 3.5 --scale 3 -q -o ref-43.png || fail "render 4:3"
for drawing in cpu gpu; do
  python3 compare.py exact "live-$drawing-2x.png" ref-2x.png || fail "$drawing: 2x window != snapshot"
  python3 compare.py exact "live-$drawing-2x-b.png" ref-2x-b.png || fail "$drawing: 2nd capture"
  python3 compare.py centres "live-$drawing-43.png" ref-43.png 320 200 4 ||
    fail "$drawing: 4:3 window != snapshot at the pixel centres"
done
python3 compare.py exact live-cpu-2x.png ref-2x-b.png 2>/dev/null &&
  fail "captures 0.1 s apart are the same: the comparison cannot tell refreshes apart"
echo "ok   live window matches the offline snapshots"

# Left to the player, the way of drawing is found out beside the window and remembered for the
# display (Xvfb has no graphics processor: the CPU); the next start takes it at once.
"$INTRO" --key-at 0.3 >/dev/null 2>&1 || fail "--drawing auto did not play"
for _ in $(seq 100); do [ -s cache/intro/drawing ] && break; sleep 0.1; done
grep -q "DISPLAY=$DISPLAY "$'\t'"cpu\$" cache/intro/drawing ||
  fail "the drawing path is not remembered: $(cat cache/intro/drawing 2>&1)"
"$INTRO" --key-at 0.3 >/dev/null 2>&1 || fail "--drawing auto, remembered, did not play"
echo "ok   live window remembers its way of drawing"

# Keys: Shift, F11 (twice) and F12 do not end the show; F12 saves a screenshot and says where;
# an ordinary key then ends it through its exit transition, with the carriage return and exit 0.
"$INTRO" --scale 1 >keys.out 2>keys.err &
pid=$!
wid=$(timeout 10 xdotool search --sync --name '^intro: built-in show$' | head -n 1)
[ -n "$wid" ] || fail "no window appeared"
sleep 2
xdotool windowfocus --sync "$wid"
xdotool key shift
xdotool key F11
sleep 0.3
xdotool key F11
xdotool key F12
# The screenshot is written when the window next handles its events: on a slow machine (the
# sanitizer build on two cores) that can take more than a second.
for _ in $(seq 100); do [ -s intro-screenshot-0001.png ] && break; sleep 0.1; done
kill -0 $pid 2>/dev/null || fail "Shift, F11 or F12 ended the show"
[ -s intro-screenshot-0001.png ] || fail "F12 saved no screenshot within 10 s"
grep -q "screenshot saved to $tmp/intro-screenshot-0001.png" keys.err || fail "F12: $(cat keys.err)"
xdotool key a
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill $pid; fail "a key did not end the show within 10 s"; }
wait $pid
rc=$?
[ $rc = 0 ] || fail "ended by a key: exit code $rc"
[ "$(od -An -tx1 keys.out | tr -d ' \n')" = 0d ] || fail "ended by a key: stdout"
echo "ok   live keys"

# Closing the window and Ctrl+C end the show at once, still with the carriage return and exit 0.
cat >close.py <<'EOF'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]
class Event(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                         ctypes.POINTER(Event)]
d = x.XOpenDisplay(None)
e = Event()
e.xclient.type = 33  # ClientMessage: what a window manager sends when the close box is clicked
e.xclient.window = int(sys.argv[1])
e.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
e.xclient.format = 32
e.xclient.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
x.XSendEvent(d, e.xclient.window, 0, 0, ctypes.byref(e))
x.XFlush(ctypes.c_void_p(d))
EOF
ends_at_once() {  # $1: what ends it; the show is in its start effect or main loop
  "$INTRO" --scale 1 >stop.out 2>stop.err &
  pid=$!
  wid=$(timeout 10 xdotool search --sync --name '^intro: built-in show$' | head -n 1)
  sleep 1.5
  case "$1" in
    close) python3 close.py "$wid" ;;
    ctrl-c) kill -INT $pid ;;
    sigterm) kill -TERM $pid ;;
    sigterm-after-f12)  # the moment a screenshot is being saved
      xdotool windowfocus --sync "$wid" key F12
      kill -TERM $pid ;;
  esac
  for _ in $(seq 20); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && { kill -9 $pid; fail "$1 did not end the show within 2 s"; }
  wait $pid
  rc=$?
  [ $rc = 0 ] || fail "$1: exit code $rc"
  [ "$(od -An -tx1 stop.out | tr -d ' \n')" = 0d ] || fail "$1: stdout is not one carriage return"
}
ends_at_once close
ends_at_once ctrl-c
ends_at_once sigterm
for _ in 1 2 3; do ends_at_once sigterm-after-f12; done
echo "ok   live window close, Ctrl+C, SIGTERM and SIGTERM after F12"

# No audio device: the show plays silently with one warning.
SDL_AUDIODRIVER=no-such-driver "$INTRO" --scale 1 --key-at 0.5 >/dev/null 2>audio.err ||
  fail "without an audio device the show did not play"
[ "$(grep -c 'no audio device' audio.err)" = 1 ] || fail "audio warning: $(cat audio.err)"
[ "$(wc -l <audio.err)" = 1 ] || fail "more than the one warning: $(cat audio.err)"
echo "ok   live without an audio device"

# Whatever the sound library finds (no server in an empty runtime folder, perhaps no card), the
# player's standard error holds at most its own one warning.
XDG_RUNTIME_DIR="$tmp" env -u SDL_AUDIODRIVER "$INTRO" --scale 1 --key-at 0.5 >/dev/null \
  2>sound.err || fail "with the system's own sound drivers the show did not play"
[ "$(wc -l <sound.err)" -le 1 ] || fail "sound library messages on stderr: $(cat sound.err)"
[ ! -s sound.err ] || grep -q '^intro: no audio device' sound.err || fail "stderr: $(cat sound.err)"
echo "ok   live standard error keeps the sound library's messages out"

# The title names the show; a --scale beyond the desktop (1280x1024 here) is brought down to the
# largest that fits, with one warning.
"$INTRO" --scale 16 --key-at 3 >/dev/null 2>scale.err &
pid=$!
wid=$(timeout 10 xdotool search --sync --name '^intro: built-in show$' | head -n 1)
[ -n "$wid" ] || fail "no window titled 'intro: built-in show'"
geometry=$(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p')
wait $pid
[ "$geometry" = 1280x960 ] || fail "--scale 16 on 1280x1024: window $geometry, expected 1280x960"
[ "$(cat scale.err)" = "intro: warning: --scale 16 does not fit the 1280x1024 desktop; using --scale 4" ] ||
  fail "--scale warning: $(cat scale.err)"
echo "ok   live title and --scale beyond the desktop"

# The pointer: shown after it moves over the picture, hidden two seconds later; in full screen
# hidden even while it moves. The cursor the server shows is read through XFixes.
cat >pointer.py <<'EOF2'
import ctypes
x = ctypes.CDLL("libX11.so.6")
xf = ctypes.CDLL("libXfixes.so.3")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]
xf.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
xf.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
img = xf.XFixesGetCursorImage(x.XOpenDisplay(None)).contents
shown = any((img.pixels[i] >> 24) & 0xFF for i in range(img.width * img.height))
print("shown" if shown else "hidden")
EOF2
pointer_over() {  # $1: window, $2: x; moves the pointer over it and says what the server shows
  xdotool mousemove --window "$1" "$2" 110
  sleep 0.4
  python3 pointer.py
}
"$INTRO" --scale 1 --key-at 8 >/dev/null 2>&1 &
pid=$!
wid=$(timeout 10 xdotool search --sync --name '^intro: built-in show$' | head -n 1)
sleep 1
[ "$(pointer_over "$wid" 150)" = shown ] || fail "pointer hidden right after it moved in a window"
sleep 2.5
[ "$(python3 pointer.py)" = hidden ] || fail "pointer still shown 2.5 s after it last moved"
[ "$(pointer_over "$wid" 170)" = shown ] || fail "pointer not shown again when it moved"
kill $pid; wait $pid 2>/dev/null
"$INTRO" --fullscreen --key-at 8 >/dev/null 2>&1 &
pid=$!
wid=$(timeout 10 xdotool search --sync --name '^intro: built-in show$' | head -n 1)
sleep 1
[ "$(pointer_over "$wid" 150)" = hidden ] || fail "pointer shown in full screen"
kill $pid; wait $pid 2>/dev/null
echo "ok   live pointer hidden"

# Pause, as the PC had it: the picture and its cycling hold (two screenshots two seconds apart
# are the same), the title says so, and the next key only resumes (the show goes on). Alt+Pause
# holds the whole player the same way until Alt+Pause again; then a key ends the show.
mkdir pause && cd pause || exit 1
"$INTRO" --scale 1 --key-at 60 >pause.out 2>pause.err &
pid=$!
wid=$(timeout 10 xdotool search --sync --name '^intro: built-in show$' | head -n 1)
[ -n "$wid" ] || fail "pause: no window"
sleep 4  # in the show's main loop
xdotool windowfocus --sync "$wid"
shots_held() {  # $1 $2: the screenshots F12 saves two seconds apart must be the same
  xdotool key F12
  sleep 2
  xdotool key F12
  for _ in $(seq 50); do [ -s "intro-screenshot-$2.png" ] && break; sleep 0.1; done
  cmp -s "intro-screenshot-$1.png" "intro-screenshot-$2.png" || fail "$3: the picture moved while paused"
}
xdotool key Pause
sleep 0.5
case "$(xdotool getwindowname "$wid")" in *paused*) ;; *) fail "Pause: title $(xdotool getwindowname "$wid")" ;; esac
shots_held 0001 0002 Pause
xdotool key a
sleep 1
kill -0 $pid 2>/dev/null || fail "the key that ended the Pause also ended the show"
[ "$(xdotool getwindowname "$wid")" = "intro: built-in show" ] || fail "title after Pause"
xdotool key F12
sleep 0.5
cmp -s intro-screenshot-0002.png intro-screenshot-0003.png && fail "the show did not go on after Pause"
xdotool key alt+Pause
sleep 0.5
case "$(xdotool getwindowname "$wid")" in *paused*) ;; *) fail "Alt+Pause: title" ;; esac
shots_held 0004 0005 Alt+Pause
xdotool key a  # held: a key does nothing
sleep 0.5
kill -0 $pid 2>/dev/null || fail "a key during Alt+Pause ended the show"
xdotool key alt+Pause
sleep 1
[ "$(xdotool getwindowname "$wid")" = "intro: built-in show" ] || fail "title after Alt+Pause"
xdotool key F12
sleep 0.5
cmp -s intro-screenshot-0005.png intro-screenshot-0006.png && fail "the show did not go on after Alt+Pause"
xdotool key a
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill $pid; fail "after the pauses a key did not end the show"; }
wait $pid || fail "paused show: exit code $?"
[ "$(od -An -tx1 pause.out | tr -d ' \n')" = 0d ] || fail "paused show: stdout"
cd .. || exit 1
echo "ok   live Pause and Alt+Pause"

# --watch: a show description that no longer builds says why in the title, and Pause keeps it
# there (the title says both); mended, the title names the show again.
mkdir watch && cd watch || exit 1
"$INTRO" new show >/dev/null || fail "watch: intro new"
"$INTRO" show/show.txt --watch --mute --scale 1 --key-at 100000 >/dev/null 2>watch.err &
pid=$!
wid=$(timeout 10 xdotool search --sync --name '^intro: show' | head -n 1)
[ -n "$wid" ] || fail "watch: no window titled 'intro: show...'"
shown=$(xdotool getwindowname "$wid")  # the show's own title
title_has() {  # $1: a pattern the title must come to match within 10 s
  for _ in $(seq 100); do
    case "$(xdotool getwindowname "$wid")" in $1) return 0 ;; esac
    sleep 0.1
  done
  fail "watch: title $(xdotool getwindowname "$wid"), expected $1"
}
cp show/script.txt good.txt
printf 'Hello [Tc] there\n' >show/script.txt  # no end marker: does not build
title_has '*script.txt:1:7: error*'
xdotool windowfocus --sync "$wid"
xdotool key Pause
title_has '*error*paused*'
xdotool key a
title_has '*script.txt:1:7: error*'
case "$(xdotool getwindowname "$wid")" in *paused*) fail "watch: still paused" ;; esac
cp good.txt show/script.txt
title_has "$shown"
kill $pid; wait $pid 2>/dev/null
cd .. || exit 1
echo "ok   live --watch title"
