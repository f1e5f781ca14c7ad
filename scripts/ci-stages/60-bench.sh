#!/usr/bin/env bash
# The benchmarks still build and run: each one briefly, figures printed and never judged (speed
# is read from a quiet machine by hand; docs/performance.md says how).
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
build=${BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTRO_BENCHMARKS=ON \
  -DINTRO_WERROR=ON >/dev/null
cmake --build "$build" -j"$jobs" --target intro_bench intro
"$build/bench/intro_bench" --benchmark_min_time=0.01
"$build/intro" --headless --bench --key-at 600 >/dev/null
