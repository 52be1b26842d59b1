#!/usr/bin/env bash
# Runs the game's benchmarks against the build in ./build and prints a table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/fuwapomu}
echo "| measure | result |"
echo "|---|---|"
bash "$here/idle_wait.sh" "$program" 10
