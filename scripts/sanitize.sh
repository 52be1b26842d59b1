#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers in
# build-asan and runs the whole test suite there, the drill soak with its full
# ten thousand problems. Takes a while on two cores; any report fails the run.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${JOBS:-2}"

# Set before the build too: the build lists each test binary's tests by running it.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export FUWAPOMU_SOAK_PROBLEMS="${FUWAPOMU_SOAK_PROBLEMS:-10000}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUWAPOMU_SANITIZE=ON -DFUWAPOMU_TESTS=ON
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 3600 "$@"
