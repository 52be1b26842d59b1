#!/usr/bin/env bash
# How late the demo, the greeting and the first talk come on the screen, run
# after run, beside the machine's load: the game started afresh each run on a
# private X server and sound server, its windows read by the screen sampler
# (bench/sampler). With BUSY set, the runs go beside bench/busy.sh and its
# ingredients. One line per timeline and run: "run N PROGRAM load L R/T"
# (load average, runnable/total tasks), then the sampler's "timeline NAME
# LAG_MEDIAN LAG_MAX SHORTEST NOMINAL PROBLEMS WHAT" and its problems.
# Each run ends with the floor, a bare Qt widget showing the demo's timeline on
# Qt's own timers (bench_floor_demo): its demo line says what the machine
# gives any Qt program under the same load.
# Usage: bench/timelines.sh [build directory] [runs]
#   (BUSY="memory tasks io xserver compile" to load the machine; PROGRAMS,
#   several game binaries taken in turn each run, to set two builds side by
#   side; FLOOR=no to leave the floor out)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${2:-3}
read -r -a programs <<<"${PROGRAMS:-$build/fuwapomu}"
floor=$build/bench/bench_floor_demo
[ "${FLOOR:-yes}" = no ] || programs+=("$floor")
screens=$build/bench/bench_screens

# shellcheck source=bench/session.sh
source "$here/session.sh"

if [ -n "${BUSY:-}" ]; then
    # shellcheck disable=SC2086
    "$here/busy.sh" 3600 $BUSY &
    started+=("$!")
    sleep 10 # the load builds up
fi

for run in $(seq "$runs"); do
    for program in "${programs[@]}"; do
        (cd "$build" && exec "$program") >/dev/null 2>&1 &
        pid=$!
        echo "run $run $(basename "$program") load $(cut -d' ' -f1,4 /proc/loadavg)"
        if [ "$program" = "$floor" ]; then
            "$screens" floor "$pid" 2>/dev/null || echo "run $run: the floor's demo did not come"
        else
            "$screens" demo "$pid" 2>/dev/null && "$screens" drill "$pid" 2>/dev/null || echo "run $run: a screen did not come"
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
done
