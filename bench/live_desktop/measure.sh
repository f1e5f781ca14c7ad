#!/usr/bin/env bash
# Measures the live player as a person on a desktop meets it: under Xvfb, with its sound going to
# a PulseAudio null sink of a private server.
#
#   bench/live_desktop/measure.sh sound [INTRO [LOAD [SECONDS]]]
#       plays SECONDS (default 30) of the built-in show beside LOAD (default 30) busy processes,
#       records the sink's monitor and compares it with `intro render -o x.wav` for gaps inside
#       notes and jumps (sound_gaps.py); prints the stream's latency as PulseAudio reports it.
#   bench/live_desktop/measure.sh resources [INTRO [SECONDS [ARGS...]]]
#       the default window (or ARGS, e.g. --fullscreen) with sound for SECONDS (default 20) after
#       a 3 s start: CPU in percent of one core, peak resident memory, threads; then each
#       thread's CPU and wakeups a second.
#   bench/live_desktop/measure.sh first-picture [INTRO [ROUNDS [ARGS...]]]
#       ROUNDS (default 9) starts of the muted window (with ARGS, e.g. --drawing cpu): the time
#       from the start of the process to its first present (first_present.c, built with cc and
#       loaded with LD_PRELOAD), each and the median, in milliseconds. The drawing path the player
#       remembers is kept in a scratch cache folder, which the first round fills.
#
# Needs xvfb-run, pulseaudio, pulseaudio-utils (parec, pactl), python3; full screen needs a window
# manager (matchbox-window-manager or openbox is started for --fullscreen when it is there). INTRO defaults to build/intro.
set -u
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:-sound}
INTRO=$(realpath "${2:-build/intro}")
export INTRO

if [ -z "${MEASURE_IN_SESSION:-}" ]; then
  for tool in xvfb-run pulseaudio parec pactl python3; do
    command -v $tool >/dev/null || { echo "measure.sh: $tool is missing" >&2; exit 2; }
  done
  MEASURE_IN_SESSION=1 exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" "$@"
fi

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work HOME=$work
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  if [ -n "${MEASURE_KEEP:-}" ]; then cp "$work"/*.raw "$work"/*.wav "$MEASURE_KEEP"/ 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
pulseaudio -n --daemonize=no --exit-idle-time=-1 -L "module-null-sink sink_name=null" \
  -L module-native-protocol-unix >"$work/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink null || { echo "measure.sh: PulseAudio did not start" >&2; exit 2; }
# A window manager for full screen (matchbox shows every window full screen, so only then;
# Openbox where matchbox is not there).
if [[ " $* " == *" --fullscreen "* ]]; then
  if command -v matchbox-window-manager >/dev/null; then
    matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
    pids+=($!)
  elif command -v openbox >/dev/null; then
    openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
  fi
  for _ in $(seq 100); do  # the manager is up before the window opens
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
fi

thread_times() {  # per thread of the player: id, name, utime + stime, voluntary switches, run ns
  for t in /proc/$player/task/*; do
    echo "${t##*/} $(tr ' ' _ <"$t/comm") $(awk '{print $14 + $15}' "$t/stat") $(awk '/^voluntary_ctxt/ {print $2}' "$t/status") $(awk '{print $1}' "$t/schedstat")"
  done | sort
}

latency() {  # the player's stream: PulseAudio's buffer and the sink's own latency
  pactl list sink-inputs | sed -n 's/^\s*\(Buffer Latency\|Sink Latency\): \([0-9]*\) usec/\1 \2/p' |
    awk '{v[$1]+=$NF} END {printf "PulseAudio: buffer %.1f ms + sink %.1f ms", v["Buffer"]/1000, v["Sink"]/1000}'
}

case $mode in
  sound)
    load=${3:-30}
    seconds=${4:-30}
    for _ in $(seq "$load"); do
      yes >/dev/null &
      pids+=($!)
    done
    parec -d null.monitor --format=s16le --rate=48000 --channels=1 --latency-msec=10 \
      >"$work/live.raw" &
    rec=$!
    pids+=($rec)
    for _ in $(seq 100); do [ -s "$work/live.raw" ] && break; sleep 0.05; done  # recording
    "$INTRO" --key-at "$seconds" >/dev/null 2>"$work/live.err" &
    player=$!
    sleep $((seconds / 2))
    lat=$(latency)
    wait $player || { echo "measure.sh: the player failed: $(cat "$work/live.err")" >&2; exit 1; }
    sleep 0.5
    kill $rec
    "$INTRO" render --key-at "$seconds" -q -o "$work/reference.wav" || exit 1
    cat "$work/live.err"
    echo "load: $load busy processes on $(nproc) cores; $lat"
    python3 "$here/sound_gaps.py" "$work/live.raw" "$work/reference.wav"
    ;;
  resources)
    seconds=${3:-20}
    shift $(($# < 3 ? $# : 3))
    "$INTRO" --key-at 100000 "$@" >/dev/null 2>"$work/live.err" &
    player=$!
    sleep 3
    read -r u0 s0 < <(awk '{print $14, $15}' /proc/$player/stat)
    threads0=$(thread_times)
    t0=$(date +%s.%N)
    sleep "$seconds"
    read -r u1 s1 < <(awk '{print $14, $15}' /proc/$player/stat)
    threads1=$(thread_times)
    t1=$(date +%s.%N)
    hwm=$(awk '/VmHWM/ {print $2}' /proc/$player/status)
    threads=$(awk '/Threads/ {print $2}' /proc/$player/status)
    size=$(xdotool search --name '^intro: ' getwindowgeometry 2>/dev/null | sed -n 's/.*Geometry: //p' | head -n 1)
    lat=$(latency)
    kill -INT $player
    wait $player
    # CPU as ps and top count it (the clock ticks the process was charged), and as the scheduler
    # measured it to the nanosecond (schedstat, summed over the threads): the second is exact,
    # the first a sample, which moves by a tick (0.05 % in 20 s) and more between runs.
    run_ns=$(join <(echo "$threads0") <(echo "$threads1") | awk '{ns += $9 - $5} END {print ns}')
    python3 -c "print(f'window ${size:-?}: CPU {100 * (($u1 + $s1) - ($u0 + $s0)) / $(getconf CLK_TCK) / ($t1 - $t0):.2f} % of a core ({$run_ns / 1e7 / ($t1 - $t0):.2f} % measured by the scheduler), peak resident {$hwm / 1024:.1f} MiB, $threads threads; $lat')"
    # Per thread: CPU and wakeups (voluntary context switches) a second.
    join <(echo "$threads0") <(echo "$threads1") | awk -v s="$(python3 -c "print($t1 - $t0)")" \
      -v tck="$(getconf CLK_TCK)" '{printf "  thread %s: CPU %.2f %% (scheduler: %.2f %%), %.0f wakeups a second\n", $2, 100 * ($7 - $3) / tck / s, ($9 - $5) / 1e7 / s, ($8 - $4) / s}'

    ;;
  first-picture)
    rounds=${3:-9}
    shift $(($# < 3 ? $# : 3))
    cc -O2 -shared -fPIC -o "$work/first_present.so" "$here/first_present.c" -ldl || exit 2
    export XDG_CACHE_HOME=$work/cache
    times=()
    for _ in $(seq "$rounds"); do
      rm -f "$work/present"
      t0=$(date +%s%N)
      FIRST_PRESENT_FILE=$work/present LD_PRELOAD=$work/first_present.so "$INTRO" --mute "$@" \
        >/dev/null 2>&1 &
      player=$!
      for _ in $(seq 500); do [ -s "$work/present" ] && break; sleep 0.01; done
      kill $player 2>/dev/null
      wait $player 2>/dev/null
      [ -s "$work/present" ] || { echo "measure.sh: no picture within 5 s" >&2; exit 1; }
      times+=($((($(cat "$work/present") - t0) / 1000000)))
    done
    sleep 1  # the last start's own check of the drawing path, which goes on beside it
    sorted=$(printf '%s\n' "${times[@]}" | sort -n)
    echo "first present after ${times[*]} ms; median $(echo "$sorted" | sed -n "$(((rounds + 1) / 2))p") ms"
    ;;
  *)
    echo "usage: measure.sh sound|resources|first-picture [INTRO ...]" >&2
    exit 2
    ;;
esac
