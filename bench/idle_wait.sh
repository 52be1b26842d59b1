#!/usr/bin/env bash
# Processor use of the real game while it waits for the child: once on the
# course selection (after the greeting) and once in the drill (after the first
# question), and its resident memory at the drill window. Prints table rows.
# Usage: bench/idle_wait.sh [path to fuwapomu] [seconds to measure]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=${1:-$here/../build/fuwapomu}
seconds=${2:-10}
display=:${BENCH_DISPLAY:-57}

export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $game $xvfb 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$XDG_RUNTIME_DIR"' EXIT
sleep 1

export DISPLAY=$display
"$program" >/dev/null 2>&1 &
game=$!

ticks() { awk '{print $14 + $15}' "/proc/$game/stat"; }
hz=$(getconf CLK_TCK)

measure() {
    local before after
    before=$(ticks)
    sleep "$seconds"
    after=$(ticks)
    awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }'
}

# Demo (about 6 s) and the greeting (under 1 s), then the selection waits.
sleep 9
selection=$(measure)

# Choose the first course: the window is centred on the 1024 x 768 screen
# (no window manager), its first course button 256 px right and 120 px down.
xdotool mousemove $(( (1024 - 538) / 2 + 256 + 128 )) $(( (768 - 359) / 2 + 120 + 24 )) click 1
# Confirmation (1.5 s) and the first question (under 1 s), then the drill waits.
sleep 4
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$game/status")
drill=$(measure)

printf '| processor use while the selection waits | %s %% of one core over %s s |\n' "$selection" "$seconds"
printf '| processor use while the drill waits | %s %% of one core over %s s |\n' "$drill" "$seconds"
printf '| resident memory at the drill window | %s MB |\n' "$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')"
