#!/usr/bin/env bash
# What the game costs, beside what the least Qt Widgets program costs on the
# same machine in the same run: the floor, a bare window with one label, and
# the same window playing the jingle through the game's own sound layer; and,
# to weigh sound paths, the bare window playing it through libpulse's simple
# interface on a thread of its own; and, for the demo's timeline, a bare
# widget showing it on Qt's own timers.
# Everything runs on a private X server (a free display) with a private sound
# server playing into a null sink. Each screen is waited for by its window
# and checked before it is measured. Then the jingle, recorded from the
# sink's monitor (bench/jingle.sh): the game's, the floor's and paplay's.
# All of it twice: on the machine as it is, and made busy on purpose by
# bench/busy.sh (BENCH_BUSY, its ingredients; all by default), each time
# two tables.
# Usage: bench/run.sh [build directory]
#   (BENCH_RUNS=7, BENCH_IDLE_SECONDS=30, BENCH_JINGLE_RUNS=5, BENCH_BUSY="memory tasks io xserver compile")
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
runs=${BENCH_RUNS:-7}
idle_seconds=${BENCH_IDLE_SECONDS:-30}
jingle_runs=${BENCH_JINGLE_RUNS:-5}
read -r -a busy <<<"${BENCH_BUSY:-memory tasks io xserver compile}"
screens=$build/bench/bench_screens
game=$build/fuwapomu
bare=$build/bench/bench_floor
jingle=$build/bench/bench_floor_jingle
pulse=$build/bench/bench_floor_pulse
stage=$build/bench/bench_floor_demo
subjects=(game bare jingle pulse)
declare -A command=([game]=$game [bare]=$bare [jingle]=$jingle [pulse]=$pulse [stage]=$stage)

# shellcheck source=bench/session.sh
source "$here/session.sh"

# Processor time of each thread of a process so far: "<thread> <nanoseconds>" lines.
thread_ns() {
    local t used
    for t in /proc/"$1"/task/*; do
        read -r used _ <"$t/schedstat" 2>/dev/null && echo "${t##*/} $used"
    done
}

# Processor time between two thread_ns listings, in nanoseconds: a thread
# that ended meanwhile took its last figure with it (Qt ends idle pool
# threads after 30 s), so each thread counts from its first figure, or from
# nothing if it started meanwhile, to its last.
used_ns() { awk 'NR == FNR { before[$1] = $2; next } { sum += $2 - ($1 in before ? before[$1] : 0) } END { print sum + 0 }' "$1" "$2"; }

# "<process %> <X server %>" of one core over idle_seconds.
idle_use() {
    local t0 t1
    thread_ns "$1" >"$work/p0"; thread_ns "$xserver" >"$work/x0"; t0=$(date +%s%N)
    sleep "$idle_seconds"
    thread_ns "$1" >"$work/p1"; thread_ns "$xserver" >"$work/x1"; t1=$(date +%s%N)
    awk -v p="$(used_ns "$work/p0" "$work/p1")" -v x="$(used_ns "$work/x0" "$work/x1")" -v t=$((t1 - t0)) \
        'BEGIN { printf "%.3f %.3f", 100 * p / t, 100 * x / t }'
}

memory() { awk '/^VmRSS/ { r = $2 } /^RssAnon/ { a = $2 } /^Threads/ { n = $2 } END { printf "%.1f %.1f %d", r / 1024, a / 1024, n }' "/proc/$1/status"; }

# Variables a subject starts with, as NAME=value words.
declare -A environment
launch() {
    # shellcheck disable=SC2086
    (cd "$build" && exec env ${environment[$1]:-} "${command[$1]}") >/dev/null 2>&1 &
    started+=("$!")
    echo "$!"
}

stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# Both tables, on the machine as it is now.
measure() {
    declare -A result
    na="not reached"

    # Start-up, interleaved: game, bare, jingle, game, ...
    for subject in "${subjects[@]}"; do : >"$work/start-$subject"; done
    for _ in $(seq "$runs"); do
        for subject in "${subjects[@]}"; do
            (cd "$build" && "$screens" start "${command[$subject]}") >>"$work/start-$subject" 2>/dev/null || true
            sleep 0.3
        done
    done
    for subject in "${subjects[@]}"; do
        # "start <mapped> <content>" per run: median, min and max of each.
        for column in 2 3; do
            result[$subject.start$column]=$(awk -v c=$column '$1 == "start" { print $c }' "$work/start-$subject" | sort -n |
                awk '{ v[NR] = $1 } END { if (NR == 0) { print "none"; exit }
                      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                      printf "%.1f %.1f %.1f %d", m, v[1], v[NR], NR }')
        done
    done

    # The game: the demo and the greeting on the selection, its idle use there;
    # the first course, the first talk on the drill, memory and idle use there,
    # first with the cursor blinking in the answer box, then with the focus on a
    # button. measure_game SUBJECT [timelines file]
    measure_game() {
        local subject=$1 timelines=${2:-/dev/null} pid blinks still
        pid=$(launch "$subject")
        result[$subject.selection]=$na
        result[$subject.drill]=$na
        result[$subject.button]=$na
        result[$subject.memory]=$na
        if "$screens" demo "$pid" >"$timelines" 2>/dev/null; then
            result[$subject.selection]=$(idle_use "$pid")
            if "$screens" drill "$pid" >>"$timelines" 2>/dev/null; then
                result[$subject.memory]=$(memory "$pid")
                blinks=$("$screens" changes "$pid" MainGamen 'syou(0)' 1500 2>/dev/null | awk '{ print $2 }')
                if [ "${blinks:-0}" -gt 0 ]; then
                    result[$subject.drill]=$(idle_use "$pid")
                else
                    result[$subject.drill]="no blinking cursor"
                fi
                # From the quotient box, Tab goes on to the answer button.
                xdotool key Tab
                sleep 0.2
                still=$("$screens" changes "$pid" MainGamen 'syou(0)' 1500 2>/dev/null | awk '{ print $2 }')
                if [ "${still:-1}" -eq 0 ]; then
                    result[$subject.button]=$(idle_use "$pid")
                else
                    result[$subject.button]="cursor still blinking"
                fi
            fi
        fi
        stop "$pid"
    }
    measure_game game "$work/timelines"

    # The game again with accessibility on, as on a desktop whose accessibility
    # bus runs: a session bus of its own, the accessibility bus started on it,
    # and Qt's bridge to it switched on (no screen reader listens).
    dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
    local bus_pid=$!
    started+=("$bus_pid")
    for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
    local bus
    bus=$(head -n 1 "$work/bus")
    if DBUS_SESSION_BUS_ADDRESS=$bus dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress >/dev/null 2>&1; then
        command[a11y]=${command[game]}
        environment[a11y]="DBUS_SESSION_BUS_ADDRESS=$bus QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"
        measure_game a11y
    else
        for key in selection drill button memory; do result[a11y.$key]="no accessibility bus"; done
    fi
    stop "$bus_pid"
    : >"$work/bus"

    # The floors: memory once the jingle has played out, then idle use.
    for subject in bare jingle pulse; do
        pid=$(launch "$subject")
        result[$subject.memory]=$na
        result[$subject.idle]=$na
        if "$screens" shown "$pid" 2>/dev/null; then
            sleep 6
            result[$subject.memory]=$(memory "$pid")
            result[$subject.idle]=$(idle_use "$pid")
        fi
        stop "$pid"
    done

    # The demo's timeline as a bare widget on Qt's timers shows it.
    pid=$(launch stage)
    "$screens" floor "$pid" >"$work/stage-timelines" 2>/dev/null || true
    stop "$pid"

    # Table cells.
    field() { awk -v n="$2" '{ print $n }' <<<"$1"; }
    number() { [[ "$1" =~ ^-?[0-9.]+$ ]]; }
    ratio() {
        if number "$1" && number "$2" && awk -v b="$2" 'BEGIN { exit !(b > 0.005) }'; then
            awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f x", a / b }'
        else
            echo "—"
        fi
    }
    cell() { if number "$1"; then echo "$1 $2"; else echo "$1"; fi; }
    row() { # what, game, bare, jingle, pulse (numbers or words), unit
        printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$1" "$(cell "$2" "$6")" "$(cell "$3" "$6")" "$(cell "$4" "$6")" \
            "$(cell "$5" "$6")" "$(ratio "$2" "$3")" "$(ratio "$2" "$4")"
    }
    spread() { # "median min max n" -> the median, with min–max and runs
        if [ "$1" = none ]; then echo "$na"; else awk '{ printf "%s ms (%s–%s, %d runs)", $1, $2, $3, $4 }' <<<"$1"; fi
    }
    startrow() {
        printf '| %s | %s | %s | %s | %s | %s | %s |\n' "$1" "$(spread "${result[game.$2]}")" "$(spread "${result[bare.$2]}")" \
            "$(spread "${result[jingle.$2]}")" "$(spread "${result[pulse.$2]}")" "$(ratio "$(field "${result[game.$2]}" 1)" "$(field "${result[bare.$2]}" 1)")" \
            "$(ratio "$(field "${result[game.$2]}" 1)" "$(field "${result[jingle.$2]}" 1)")"
    }
    pick() { if number "$(field "$1" 1)"; then field "$1" "$2"; else echo "$1"; fi; }

    echo "| measure | fuwapomu | bare Qt window | bare + jingle (the game's sound layer) | bare + jingle (libpulse simple, own thread) | fuwapomu ÷ bare | fuwapomu ÷ bare + jingle |"
    echo "|---|---|---|---|---|---|---|"
    startrow "start → first content drawn (median)" start3
    startrow "start → window mapped (median)" start2
    for m in "resident memory:1:MB" "anonymous memory:2:MB" "threads:3:"; do
        IFS=: read -r what n unit <<<"$m"
        row "$what (fuwapomu at the drill, floors after the jingle)" "$(pick "${result[game.memory]}" "$n")" \
            "$(pick "${result[bare.memory]}" "$n")" "$(pick "${result[jingle.memory]}" "$n")" \
            "$(pick "${result[pulse.memory]}" "$n")" "$unit"
    done
    for m in "resident memory:1:MB" "anonymous memory:2:MB" "threads:3:"; do
        IFS=: read -r what n unit <<<"$m"
        row "$what, accessibility on (fuwapomu at the drill)" "$(pick "${result[a11y.memory]}" "$n")" \
            "$(pick "${result[bare.memory]}" "$n")" "$(pick "${result[jingle.memory]}" "$n")" \
            "$(pick "${result[pulse.memory]}" "$n")" "$unit"
    done
    for s in "selection (focus on a button):selection" "drill, cursor blinking:drill" "drill, focus on a button:button" \
        "accessibility on, selection:a11y.selection" "accessibility on, drill, cursor blinking:a11y.drill" \
        "accessibility on, drill, focus on a button:a11y.button"; do
        IFS=: read -r what key <<<"$s"
        [[ $key == *.* ]] || key=game.$key
        row "idle processor use over ${idle_seconds} s, $what: program" "$(pick "${result[$key]}" 1)" \
            "$(pick "${result[bare.idle]}" 1)" "$(pick "${result[jingle.idle]}" 1)" "$(pick "${result[pulse.idle]}" 1)" \
            "% of a core"
        row "idle processor use over ${idle_seconds} s, $what: X server" "$(pick "${result[$key]}" 2)" \
            "$(pick "${result[bare.idle]}" 2)" "$(pick "${result[jingle.idle]}" 2)" "$(pick "${result[pulse.idle]}" 2)" \
            "% of a core"
    done
    # "timeline NAME LAG_MEDIAN LAG_MAX SHORTEST NOMINAL PROBLEMS WHAT..."
    timeline_cells() { # file name -> "lag cell|shortest cell"
        local line lag_median lag_max shortest nominal problems what kept
        line=$(awk -v n="$2" '$1 == "timeline" && $2 == n' "$1" 2>/dev/null || true)
        if [ -z "$line" ]; then
            echo "$na|$na"
            return
        fi
        read -r _ _ lag_median lag_max shortest nominal problems what <<<"$line"
        kept="every step seen in order, none early"
        [ "$problems" -eq 0 ] || kept="$problems step(s) missed, out of order or early"
        echo "$lag_median ms, $lag_max ms ($kept)|$shortest ms ($what, nominal $nominal ms)"
    }
    local game_cells bare_cells
    for name in demo greeting talk; do
        case $name in
            demo) label="demo" ;;
            greeting) label="selection greeting" ;;
            talk) label="drill, first talk" ;;
        esac
        game_cells=$(timeline_cells "$work/timelines" "$name")
        bare_cells="—|—"
        [ "$name" != demo ] || bare_cells=$(timeline_cells "$work/stage-timelines" demo)
        printf '| %s: lag behind the nominal timeline (median, max) | %s | %s | — | — | — | — |\n' \
            "$label" "${game_cells%%|*}" "${bare_cells%%|*}"
        printf '| %s: shortest time a state is on screen | %s | %s | — | — | — | — |\n' \
            "$label" "${game_cells#*|}" "${bare_cells#*|}"
    done

    # The jingle, in a session of its own.
    JINGLE_RUNS=$jingle_runs "$here/jingle.sh" "$build" >"$work/jingle" 2>/dev/null || true
    echo
    echo "| jingle, $jingle_runs runs each | runs with breaks over 20 ms | breaks (shortest–longest) | tune as recorded (4149 ms in the file) | Shift to silence (median, max) |"
    echo "|---|---|---|---|---|"
    local player label
    for player in game floor paplay paplay50 key; do
        case $player in
            game) label="fuwapomu" ;;
            floor) label="bare + jingle (the game's sound layer)" ;;
            paplay) label="paplay, its default buffer" ;;
            paplay50) label="paplay --latency-msec=50" ;;
            key) label="fuwapomu, Shift 1.5 s into the demo" ;;
        esac
        # "jingle PLAYER BROKEN RUNS SHORTEST LONGEST TUNE_MIN TUNE_MAX [KEY_MEDIAN KEY_MAX]"
        awk -v p="$player" -v label="$label" '$1 == "jingle" && $2 == p {
            breaks = $3 ? sprintf("%s–%s ms", $5, $6) : "none"
            key = NF >= 10 ? sprintf("%s ms, %s ms", $9, $10) : "—"
            printf "| %s | %d of %d | %s | %s–%s ms | %s |\n", label, $3, $4, breaks, $7, $8, key
        }' "$work/jingle"
    done
}

echo "On the machine as it is (load average $(cut -d' ' -f1-3 /proc/loadavg)):"
echo
measure
echo
# Long enough for both tables; busy.sh ends its loads by itself after that.
"$here/busy.sh" 1200 "${busy[@]}" &
busy_pid=$!
started+=("$busy_pid")
sleep 10 # the load builds up
echo "Made busy by bench/busy.sh ${busy[*]} (load average $(cut -d' ' -f1-3 /proc/loadavg)):"
echo
measure
stop "$busy_pid"
