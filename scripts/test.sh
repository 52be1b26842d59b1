#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=build bash scripts/build.sh -DFUWAPOMU_TESTS=ON
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
