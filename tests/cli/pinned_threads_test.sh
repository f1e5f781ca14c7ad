#!/usr/bin/env bash
# Pinned to one or two processors (taskset), every render runs on as many threads as it may use
# processors and one more (its own): the worker pool is sized by the processors the process may
# run on, not by the machine's.
set -u
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
command -v taskset >/dev/null || { echo "skip pinned threads: no taskset"; exit 0; }
processors=$(taskset -pc $$ | sed 's/.*: //')
first=$(echo "$processors" | cut -d, -f1 | cut -d- -f1)
"$INTRO" extract src >/dev/null && "$INTRO" build src/show.txt -o show.bin || exit 1
outputs=("a.gif" "s.png --refresh 0-400" "a.wav")
command -v ffmpeg >/dev/null && outputs+=("v.mp4")
for cpus in "$first" "$first,$((first + 1))"; do
  taskset -c "$cpus" true 2>/dev/null || continue
  allowed=$(( $(echo "$cpus" | tr ',' '\n' | wc -l) + 1 ))
  for entry in "${outputs[@]}"; do
    out=${entry%% *}
    extra=${entry#"$out"}
    rm -rf o && mkdir o
    # shellcheck disable=SC2086
    taskset -c "$cpus" "$INTRO" render show.bin --key-at 15 -q $extra -o "o/$out" &
    pid=$!
    most=0
    # Its threads, counted until it ends.
    while [ -d "/proc/$pid/task" ]; do
      n=$(find "/proc/$pid/task" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
      [ "$n" -gt "$most" ] && most=$n
    done
    wait "$pid"
    code=$?
    if [ "$code" = 0 ] && [ "$most" -le "$allowed" ]; then echo "ok   render $out on processors $cpus: $most threads"
    else echo "FAIL render $out on processors $cpus: exit $code, $most threads (want at most $allowed)"; fail=1; fi
  done
done
exit $fail
