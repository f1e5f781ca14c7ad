#!/usr/bin/env bash
# The whole test suite built with AddressSanitizer and UndefinedBehaviorSanitizer: the first
# fault ends the test that met it (-fno-sanitize-recover), so any report fails the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=$(nproc)
build=${SANITIZE_BUILD_DIR:-build-asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINTRO_SANITIZE=ON \
  -DINTRO_WERROR=ON
cmake --build "$build" -j"$jobs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt
asan=abort_on_error=1:strict_string_checks=1
# The live window's tests open the system's desktop bus and graphics drivers, which the system
# loads and unloads itself; LeakSanitizer cannot tell their allocations from the player's, so
# those tests run without leak checks. Every other test fails on any leak.
live='^live_'
ASAN_OPTIONS=$asan:detect_leaks=1 ctest --test-dir "$build" -j"$jobs" --output-on-failure -E "$live"
ASAN_OPTIONS=$asan:detect_leaks=0 ctest --test-dir "$build" -j"$jobs" --output-on-failure -R "$live"
