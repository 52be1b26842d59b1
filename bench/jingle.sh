#!/usr/bin/env bash
# Does the jingle play whole? Plays it, run after run, into a null sink of a
# private sound server and records the sink's monitor; bench/silences.py
# counts the breaks (near-silence over 20 ms) inside the tune. The players,
# in turn:
#   game      the program itself, its demo on a private X server
#   floor     the bare window playing the jingle through the game's sound layer
#   paplay    paplay with its default buffer
#   paplay50  paplay --latency-msec=50
#   key       the game again, with a Shift key 1.5 s into the demo: how long
#             until the recording falls silent
# With BUSY="SECONDS INGREDIENT..." everything runs under bench/busy.sh.
# Prints one line per run, then a summary per player:
#   run PLAYER N tune MS breaks N longest MS [silent_after_key MS]
#   jingle PLAYER RUNS_WITH_BREAKS RUNS SHORTEST_BREAK LONGEST_BREAK TUNE_MIN TUNE_MAX [KEY_MEDIAN KEY_MAX]
# Usage: bench/jingle.sh [build directory]   (JINGLE_RUNS=5, JINGLE_PLAYERS="game floor paplay paplay50 key")
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${JINGLE_RUNS:-5}
read -r -a players <<<"${JINGLE_PLAYERS:-game floor paplay paplay50 key}"
screens=$build/bench/bench_screens
wav=$build/TODEMO.WAV

# shellcheck source=bench/session.sh
source "$here/session.sh"

if [ -n "${BUSY:-}" ]; then
    # shellcheck disable=SC2086
    "$here/busy.sh" $BUSY &
    started+=("$!")
    sleep 5 # the load builds up
fi

size() { stat -c %s "$1" 2>/dev/null || echo 0; }

# Starts recording into $1; returns once the recorder delivers.
record() {
    parec -d bench.monitor --format=s16le --rate=44100 --channels=1 --latency-msec=20 >"$1" &
    recorder=$!
    for _ in $(seq 200); do [ "$(size "$1")" -gt 0 ] && break; sleep 0.05; done
}

# Stops the recorder once the sink has been quiet a while.
finish_recording() {
    sleep 1
    kill "$recorder" 2>/dev/null || true
    wait "$recorder" 2>/dev/null || true
}

play() { # player, recording file; prints the key's byte offset for "key"
    local pid
    case $1 in
    game | key)
        (cd "$build" && exec ./fuwapomu) >/dev/null 2>&1 &
        pid=$!
        "$screens" shown "$pid" >/dev/null 2>&1 || true
        if [ "$1" = key ]; then
            xdotool mousemove 512 384
            sleep 1.5
            size "$2" >"$work/key"
            xdotool key shift
            sleep 1.5
        else
            sleep 7 # the jingle is 4.2 s; the demo 5.9 s
        fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        ;;
    floor)
        (cd "$build" && exec ./bench/bench_floor_jingle) >/dev/null 2>&1 &
        pid=$!
        sleep 7
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        ;;
    paplay) paplay -d bench "$wav" ;;
    paplay50) paplay -d bench --latency-msec=50 "$wav" ;;
    esac
}

for n in $(seq "$runs"); do
    for player in "${players[@]}"; do
        rec=$work/$player-$n.raw
        record "$rec"
        play "$player" "$rec"
        finish_recording
        key=()
        [ "$player" = key ] && key=(--key "$(cat "$work/key")")
        echo "run $player $n $(python3 "$here/silences.py" "${key[@]}" "$rec")" | tee -a "$work/runs"
        rm -f "$rec"
    done
done

for player in "${players[@]}"; do
    awk -v p="$player" '
        $1 == "run" && $2 == p {
            n++; tune = $5; b = $7; l = $9
            if (b > 0) { broken++; if (shortest == "" || l < shortest) shortest = l; if (l > longest) longest = l }
            if (tmin == "" || tune < tmin) tmin = tune; if (tune > tmax) tmax = tune
            if ($10 == "silent_after_key") k[++nk] = $11
        }
        END {
            line = sprintf("jingle %s %d %d %s %s %s %s", p, broken, n, shortest == "" ? "-" : shortest,
                           longest == "" ? "-" : longest, tmin, tmax)
            if (nk) {
                for (i = 1; i <= nk; i++) for (j = i + 1; j <= nk; j++) if (k[j] < k[i]) { t = k[i]; k[i] = k[j]; k[j] = t }
                line = line sprintf(" %s %s", nk % 2 ? k[(nk + 1) / 2] : (k[nk / 2] + k[nk / 2 + 1]) / 2, k[nk])
            }
            print line
        }' "$work/runs"
done
