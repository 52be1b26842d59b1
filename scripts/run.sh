#!/usr/bin/env bash
# Installs what building and running the game needs and is missing, builds
# the game and starts it. Run it as yourself: only apt-get goes through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/not-through-sudo.sh run
bash scripts/install-deps.sh run
BUILD_DIR=build bash scripts/build.sh -DFUWAPOMU_TESTS=OFF -DFUWAPOMU_BENCH=OFF
# The game plays its jingle from the current directory or its installed data folder.
cd build
exec ./fuwapomu
