#!/usr/bin/env bash
# Alt+Pause in the headless run and the renderer (--hold-at, --release-at, on the output's
# timeline): the whole player stands, clock, picture and sound, then goes on where it stood.
set -u
fail() { echo "FAIL $*"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The trace: two hold records where the clock stood, nothing between them, and otherwise the very
# trace of the run without the hold.
"$INTRO" --headless --hold-at 4 --release-at 7 --key-at 9 --trace "$tmp/held.jsonl" >/dev/null ||
  fail "headless run with a hold"
"$INTRO" --headless --key-at 9 --trace "$tmp/plain.jsonl" >/dev/null || fail "headless run"
python3 - "$tmp/held.jsonl" "$tmp/plain.jsonl" <<'EOF2' || exit 1
import json, sys
held = [json.loads(line) for line in open(sys.argv[1])]
plain = [json.loads(line) for line in open(sys.argv[2])]
at = [i for i, r in enumerate(held) if r["type"] == "hold"]
assert len(at) == 2 and at[1] == at[0] + 1, f"hold records at {at}: something happened while held"
h, r = held[at[0]], held[at[1]]
# The player stands at the retrace pulse at or after 4 s and goes on at the one at or after 7 s.
assert h["event"] == "held" and r["event"] == "released", (h, r)
assert h["t_us"] == r["t_us"] and 4e6 <= h["t_us"] < 4e6 + 14271, h
assert h["output_us"] == h["t_us"] and 7e6 <= r["output_us"] < 7e6 + 14271, r
before = held[at[0] - 1]
assert before["type"] == "refresh" and before["t_us"] == h["t_us"], before
assert held[:at[0]] + held[at[1] + 1:] == plain, "the show did not go on where it stood"
EOF2
echo "ok   headless hold: the clock stands, then the run without the hold goes on"

# The two pauses together: during the PC's Pause the tune goes on, except while the whole player
# is held.
"$INTRO" --headless --pause-at 4 --resume-at 8 --hold-at 5 --release-at 6 --key-at 9 \
  --trace "$tmp/both.jsonl" >/dev/null || fail "headless run with a pause and a hold"
python3 - "$tmp/both.jsonl" <<'EOF2' || exit 1
import json, sys
records = [json.loads(line) for line in open(sys.argv[1])]
kinds = [(r["type"], r.get("event")) for r in records if r["type"] in ("pause", "hold")]
assert kinds == [("pause", "paused"), ("hold", "held"), ("hold", "released"),
                 ("pause", "resumed")], kinds
at = next(i for i, r in enumerate(records) if r["type"] == "hold")
assert records[at + 1]["type"] == "hold", "something happened while held during the Pause"
notes = lambda rs: [r for r in rs if r["type"] == "speaker" and r["on"]]
assert len(notes(r for r in records[:at] if r["t_us"] > 4e6)) >= 1, "no tune during the Pause"
assert len(notes(r for r in records[at + 2:] if r["t_us"] < 8e6)) >= 3, "no tune after the hold"
EOF2
echo "ok   a hold during the PC's Pause stops the tune that the Pause lets go on"

# A WAV: the sound up to the hold, silence after a short fade, then the plain sound after a short
# fade in; 2.996 s longer (210 refreshes of the display).
"$INTRO" render --hold-at 4 --release-at 7 --key-at 9 -q -o "$tmp/held.wav" || fail "render wav"
"$INTRO" render --key-at 9 -q -o "$tmp/plain.wav" || fail "render plain wav"
python3 - "$tmp/held.wav" "$tmp/plain.wav" <<'EOF2' || exit 1
import array, sys, wave
def samples(path):
    with wave.open(path) as w:
        return array.array("h", w.readframes(w.getnframes()))
held, plain = samples(sys.argv[1]), samples(sys.argv[2])
fade = 72  # 1.5 ms
at = 4009342 * 48 // 1000  # the pulse of refresh 281, where the player stood
extra = 7005648 * 48 // 1000 - at  # to the pulse of refresh 491
assert len(held) == len(plain) + extra, (len(held), len(plain), extra)
assert held[:at] == plain[:at], "the sound before the hold changed"
assert max(map(abs, plain[at - 200:at])) > 1000, "no sound where the hold begins (test show changed?)"
assert all(s == 0 for s in held[at + fade:at + extra]), "sound while held"
assert held[at + extra + fade:] == plain[at + fade:], "the sound did not go on where it stood"
steps = [abs(held[i + 1] - held[i]) for i in range(at - 1, at + fade)]
assert max(steps) < 2000, f"a click as the sound stops: {max(steps)}"
EOF2
echo "ok   render hold: silence for the held time in a WAV"

# Snapshots on the output's timeline: inside the hold the picture stands; after it comes the
# picture the plain run showed the held time earlier.
"$INTRO" render --hold-at 4 --release-at 7 --key-at 9 --at 4.5 -q -o "$tmp/a.png" || fail "render a"
"$INTRO" render --hold-at 4 --release-at 7 --key-at 9 --at 6.99 -q -o "$tmp/b.png" || fail "render b"
"$INTRO" render --hold-at 4 --release-at 7 --key-at 9 --refresh 600 -q -o "$tmp/c.png" ||
  fail "render c"
"$INTRO" render --key-at 9 --refresh 390 -q -o "$tmp/d.png" || fail "render d"
"$INTRO" render --key-at 9 --at 4.5 -q -o "$tmp/e.png" || fail "render e"
cmp -s "$tmp/a.png" "$tmp/b.png" || fail "render: the picture moved while held"
cmp -s "$tmp/a.png" "$tmp/e.png" && fail "render: the hold changed nothing"
cmp -s "$tmp/c.png" "$tmp/d.png" || fail "render: refresh 600 is not the plain run's 390"
echo "ok   render hold: PNG snapshots"

# Mistakes in the options: one line, exit code 2, nothing run.
check() {
  local expected=$1
  shift
  "$INTRO" "$@" >"$tmp/out" 2>"$tmp/err"
  local code=$?
  [ $code = 2 ] || fail "$* exited with $code, not 2"
  [ "$(wc -l <"$tmp/err")" = 1 ] || fail "$*: not one line: $(cat "$tmp/err")"
  grep -q -- "$expected" "$tmp/err" || fail "$*: $(cat "$tmp/err")"
}
check "release-at 3 comes when the player is not held" --headless --release-at 3
check "release-at 9 comes when the player is not held" --headless --hold-at 4 --release-at 5 --release-at 9
check "hold-at 4 has no --release-at after it" render -o "$tmp/x.wav" --hold-at 4
check "hold-at 5 comes while the player is held" --headless --hold-at 4 --hold-at 5 --release-at 6 --release-at 7
check "release-at 4 must come after its --hold-at" --headless --hold-at 4 --release-at 4
check "hold the player for no refresh" --headless --hold-at 4.001 --release-at 4.002
check "less than one refresh of the display after --release-at 5" --headless --hold-at 4 --release-at 5 --hold-at 5.001 --release-at 6
check "hold-at takes a time in seconds" --headless --hold-at -1 --release-at 2
check "hold-at holds the player in --headless runs and render" --hold-at 1 --release-at 2
[ -e "$tmp/x.wav" ] && fail "a refused render wrote its output"
echo "ok   hold option mistakes"

# A hold after the show's end did not happen: the run says so, and went well.
"$INTRO" --headless --key-at 2 --hold-at 100 --release-at 101 >/dev/null 2>"$tmp/err" ||
  fail "headless run with a hold after its end"
grep -q "before the hold at 100.005 s (--hold-at)" "$tmp/err" || fail "late hold: $(cat "$tmp/err")"
"$INTRO" render --key-at 2 --hold-at 1 --release-at 2 --hold-at 100 --release-at 101 -q \
  -o "$tmp/late.wav" 2>"$tmp/err" || fail "render with a hold after its end"
grep -q "ended at 5.727 s of output, before the hold" "$tmp/err" || fail "late hold: $(cat "$tmp/err")"
echo "ok   a hold after the end is named"

# Every kind of output gets the hold from the renderer's one place: a video has one frame more
# for each refresh held, and it and an animated GIF last the held time longer.
if ! command -v ffprobe >/dev/null; then
  echo "skip hold in video and GIF: ffmpeg is not installed"
  exit 0
fi
probe() { ffprobe -v error "$@" -of csv=p=0 | head -1; }
for kind in held plain; do
  hold=(); [ $kind = held ] && hold=(--hold-at 4 --release-at 7)
  "$INTRO" render "${hold[@]}" --duration 5 --scale 1 -q -o "$tmp/$kind.mkv" 2>/dev/null
  [ $? = 3 ] || fail "$kind mkv"
  "$INTRO" render "${hold[@]}" --duration 5 --scale 1 -q -o "$tmp/$kind.gif" 2>/dev/null
  [ $? = 3 ] || fail "$kind gif"
done
frames() { probe -select_streams v -count_frames -show_entries stream=nb_read_frames "$1"; }
duration() { probe -show_entries format=duration "$1"; }
[ $(( $(frames "$tmp/held.mkv") - $(frames "$tmp/plain.mkv") )) = 210 ] ||
  fail "video: $(frames "$tmp/held.mkv") frames held, $(frames "$tmp/plain.mkv") plain"
for f in mkv gif; do
  python3 -c "import sys; d = float(sys.argv[1]) - float(sys.argv[2]); sys.exit(abs(d - 2.996) > 0.011)" \
    "$(duration "$tmp/held.$f")" "$(duration "$tmp/plain.$f")" ||
    fail "$f: $(duration "$tmp/held.$f") s held, $(duration "$tmp/plain.$f") s plain"
done
echo "ok   hold in video and GIF"
