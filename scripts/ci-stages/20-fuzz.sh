#!/usr/bin/env bash
# Short fuzz runs: every libFuzzer target (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# for FUZZ_SECONDS seconds (15 by default) on a copy of its corpus and its saved regressions,
# as many targets at a time as there are processors.
# A crash, a failed expectation, an input that runs longer than 30 s or (for the targets that read
# PNG files) one that allocates more than 128 MB at once fails the stage; the input is kept in the
# build's artifacts/ folder, to be saved in fuzz/regressions/<target>/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SECONDS:-15}
build=${FUZZ_BUILD_DIR:-build-fuzz}
artifacts=$build/artifacts
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DINTRO_FUZZ=ON -DINTRO_TESTS=OFF -DINTRO_LIVE=OFF -DINTRO_WERROR=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_all
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# One target: its run, and one line (or the failure's log) in $work/<target>.result.
fuzz_one() {
  local exe=$1 target=${1##*/fuzz_} max_len malloc_limit=2048
  # Reading a picture needs a few hundred kilobytes: a PNG that claims more is found at once.
  case $target in
    picture_png | extract_build) malloc_limit=128 ;;
  esac
  case $target in
    script) max_len=7300 ;;                         # frames, field writes and a whole script
    script_bytes | script_reading) max_len=7100 ;;  # a whole script
    show_description | script_text | tune_text | note_bytes) max_len=16384 ;;
    *) max_len=140000 ;;                            # payloads, program files, pictures
  esac
  mkdir -p "$work/$target"
  cp -R "fuzz/corpus/$target/." "$work/$target/"
  # The saved regressions join the corpus, except open findings (not mended yet: fuzz/README.md).
  if [ -d "fuzz/regressions/$target" ]; then
    find "fuzz/regressions/$target" -type f ! -name 'open-*' -exec cp {} "$work/$target/" \;
  fi
  if "$exe" -max_total_time="$seconds" -timeout=30 -max_len="$max_len" -malloc_limit_mb="$malloc_limit" -print_final_stats=1 \
      -artifact_prefix="$artifacts/$target-" "$work/$target" >"$work/$target.log" 2>&1; then
    local runs cov
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$target.log")
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/$target.log" | tail -n 1)
    echo "fuzz_$target: ${runs:-?} runs in ${seconds} s, $cov, corpus $(ls "$work/$target" | wc -l) inputs" \
      >"$work/$target.result"
  else
    { echo "FAIL fuzz_$target (inputs kept in $artifacts):"; tail -n 60 "$work/$target.log"; } \
      >"$work/$target.result"
    return 1
  fi
}

jobs=${FUZZ_JOBS:-$(nproc)}
fail=0
running=0
targets=()
for exe in "$build"/fuzz/fuzz_*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  targets+=("${exe##*/fuzz_}")
  fuzz_one "$exe" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || fail=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || fail=1
  running=$((running - 1))
done
for target in "${targets[@]}"; do cat "$work/$target.result"; done
exit $fail
