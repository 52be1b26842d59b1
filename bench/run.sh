#!/usr/bin/env bash
# Runs the game's benchmarks against the build in ./build and prints a table.
# Needs Xvfb and xdotool (installed by scripts/install-deps.sh) and a build
# with the benchmarks (the default).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
program=$build/fuwapomu

echo "| measure | result |"
echo "|---|---|"

# Start-up: from the start of the process until the demo window is mapped.
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
Xvfb :58 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
sleep 1
startup=$(DISPLAY=:58 "$build/bench/bench_map_time" "$program" 15 | tail -n 1)
printf '| start until the demo window is mapped | %s |\n' "$startup"
kill $xvfb; wait $xvfb 2>/dev/null || true

"$build/bench/bench_timing" 2>/dev/null
bash "$here/idle_wait.sh" "$program" 10
