#!/usr/bin/env bash
# Builds the player and runs every test: the main build first, then the extra stages of
# scripts/ci-stages/*.sh in the order of their numbers (formatting, the sanitizer build, short
# fuzz runs, the web page, the benchmarks, the package; the web page and the benchmarks reuse the
# main build), and last the main build's tests, so the run ends with their CTest summary.
# INTRO_STAGES="50-web 70-package" runs only the stages named (the main build and its tests always).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
echo "=== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTRO_BENCHMARKS=ON -DINTRO_INSTALL_WEB_PAGE=ON \
  -DINTRO_WERROR=ON
cmake --build build -j"$jobs"
# Every build of the run treats a warning as an error (the stages' builds too).
export INTRO_NATIVE_BUILD="$PWD/build" BENCH_BUILD_DIR=build INTRO_WERROR=ON
for stage in scripts/ci-stages/*.sh; do
  [ -e "$stage" ] || continue
  if [ -n "${INTRO_STAGES:-}" ] && ! [[ " $INTRO_STAGES " == *" $(basename "$stage" .sh) "* ]]; then
    continue
  fi
  echo "=== $(basename "$stage" .sh)"
  bash "$stage"
done
echo "=== test"
ctest --test-dir build -j"$jobs" --output-on-failure
