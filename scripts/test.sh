#!/usr/bin/env bash
# Builds the player and runs every test. Extra stages (scripts/ci-stages/*.sh: sanitizer build,
# short fuzz runs, the web page) run first, so the run ends with the main build's CTest summary.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for stage in scripts/ci-stages/*.sh; do
  [ -e "$stage" ] || continue
  echo "=== $(basename "$stage" .sh)"
  bash "$stage"
done
echo "=== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure
