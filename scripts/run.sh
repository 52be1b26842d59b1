#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=build bash scripts/build.sh -DFUWAPOMU_TESTS=OFF
# The game plays its jingle from the current directory or its installed data folder.
cd build
exec ./fuwapomu
