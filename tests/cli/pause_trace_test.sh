#!/usr/bin/env bash
# The Pause key in the headless run and the renderer (--pause-at, --resume-at): the picture and
# its cycling hold while the tick's tune goes on, and the key that ends the pause is no keystroke.
set -u
fail() { echo "FAIL $*"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$INTRO" --headless --pause-at 4 --resume-at 7 --key-at 9 --trace "$tmp/pause.jsonl" >/dev/null ||
  fail "headless run with a pause"
python3 - "$tmp/pause.jsonl" <<'EOF2' || exit 1
import json, sys
records = [json.loads(line) for line in open(sys.argv[1])]
def of(kind): return [r for r in records if r["type"] == kind]
pauses = [(r["t_us"], r["event"]) for r in of("pause")]
assert pauses == [(4000000, "paused"), (7000000, "resumed")], pauses
shown = {(r["frame_crc32"], r["dac_crc32"]) for r in of("refresh") if 4.02e6 < r["t_us"] < 7.0e6}
assert len(shown) == 1, f"{len(shown)} different pictures while paused"
after = {(r["frame_crc32"], r["dac_crc32"]) for r in of("refresh") if 7.1e6 < r["t_us"] < 8.0e6}
assert len(after) > 10, "the picture did not go on after the pause"
tune = [r for r in of("speaker") if 4.0e6 < r["t_us"] < 7.0e6 and r["on"]]
assert len(tune) >= 5, f"{len(tune)} notes while paused: the tune did not go on"
keys = [(r["t_us"], r["event"]) for r in of("key")]
assert keys[0] == (9000000, "arrived") and keys[1][1] == "read", f"keys: {keys}"
assert of("exit")[0]["t_us"] > 9000000, "the show ended before its key"
EOF2
echo "ok   headless Pause holds the picture, the tune goes on, the resuming key is no keystroke"

# The renderer takes the same events: snapshots 1.5 s apart inside the pause are the same.
"$INTRO" render --pause-at 4 --resume-at 7 --key-at 9 --at 5 -q -o "$tmp/a.png" || fail "render a"
"$INTRO" render --pause-at 4 --resume-at 7 --key-at 9 --at 6.5 -q -o "$tmp/b.png" || fail "render b"
"$INTRO" render --key-at 9 --at 6.5 -q -o "$tmp/c.png" || fail "render c"
cmp -s "$tmp/a.png" "$tmp/b.png" || fail "render: the picture moved during the pause"
cmp -s "$tmp/b.png" "$tmp/c.png" && fail "render: the pause changed nothing"
echo "ok   render Pause"
