#!/usr/bin/env bash
# The window at a known virtual time shows the same refresh as the offline snapshot of that
# time, scaled, through both ways of drawing; 3.5 s is in the main loop of the built-in show.
# The four runs play side by side; none of them draws the overlay into what it saves.
source "$(dirname "$0")/live_lib.sh"
start_display 1280x1024

pids=()
for drawing in cpu gpu; do
  "$INTRO" --drawing $drawing --scale 2 --no-aspect-ratio --key-at 3.7 \
    --screenshot-at 3.5 "live-$drawing-2x.png" --screenshot-at 3.6 "live-$drawing-2x-b.png" \
    >"$drawing-2x.out" 2>"$drawing-2x.err" &
  pids+=($!)
  # Paused from 3.4 s to 3.6 s: the overlay says so over the picture at 3.5 s, not in the capture.
  "$INTRO" --drawing $drawing --scale 3 --pause-at 3.4 --key-at 3.6 --key-at 3.7 \
    --screenshot-at 3.5 "live-$drawing-43.png" >/dev/null 2>"$drawing-43.err" &
  pids+=($!)
done
children+=("${pids[@]}")
"$INTRO" render --key-at 3.7 --at 3.5 --scale 2 --no-aspect-ratio -q -o ref-2x.png || fail "render 2x"
"$INTRO" render --key-at 3.7 --at 3.6 --scale 2 --no-aspect-ratio -q -o ref-2x-b.png || fail "render b"
"$INTRO" render --pause-at 3.4 --key-at 3.6 --key-at 3.7 --at 3.5 --scale 3 -q -o ref-43.png ||
  fail "render 4:3"
for p in "${pids[@]}"; do wait "$p" || fail "a screenshot run failed: $(cat ./*.err)"; done
for drawing in cpu gpu; do
  [ "$(od -An -tx1 "$drawing-2x.out" | tr -d ' \n')" = 0d ] || fail "$drawing: stdout"
done
for drawing in cpu gpu; do
  python3 "$tools" compare exact "live-$drawing-2x.png" ref-2x.png || fail "$drawing: 2x window != snapshot"
  python3 "$tools" compare exact "live-$drawing-2x-b.png" ref-2x-b.png || fail "$drawing: 2nd capture"
  python3 "$tools" compare centres "live-$drawing-43.png" ref-43.png 320 200 4 ||
    fail "$drawing: 4:3 window != snapshot at the pixel centres"
done
# The comparison can tell refreshes apart: captures 0.1 s apart differ.
if python3 "$tools" compare exact live-cpu-2x.png ref-2x-b.png 2>/dev/null; then
  fail "captures 0.1 s apart are the same: the comparison cannot tell refreshes apart"
fi
echo "ok   live window matches the offline snapshots"
