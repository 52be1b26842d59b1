#!/usr/bin/env bash
# Builds the entry-reading fuzz target with clang in its own build directory and runs it
# for ten million inputs; too slow for CI, meant to be run by hand after changing the reading.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
runs="${FUZZ_RUNS:-10000000}"

CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFUWAPOMU_FUZZ=ON -DFUWAPOMU_TESTS=OFF
cmake --build "$build" -j2 --target entry_reading_fuzz

corpus="$build/entry-corpus"
mkdir -p "$corpus"
for seed in 62 " 6 2" "+62" "-62" "61.5" "62.5abc" "1e2" "&H10" "." "99999999999999999999.5" \
  "６２" "－６１．５" "　６　２"; do
  printf '%s' "$seed" >"$corpus/seed-$(printf '%s' "$seed" | md5sum | cut -c1-12)"
done

"$build/tests/fuzz/entry_reading_fuzz" -runs="$runs" -max_len=4096 \
  -dict="$root/tests/fuzz/entry.dict" "$corpus" "$@"
