#!/usr/bin/env bash
# Installs what building the game and its tests and running them needs and is
# missing, builds the game and its tests, and runs every test. Run it as
# yourself: only apt-get goes through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/not-through-sudo.sh test
bash scripts/install-deps.sh test
BUILD_DIR=build bash scripts/build.sh -DFUWAPOMU_TESTS=ON
ctest --test-dir build --output-on-failure -j"$(nproc)" --timeout 300
