#!/usr/bin/env bash
# A busy computer, made on purpose and for a bounded time: the kinds of load a
# child's PC carries while the game runs (an update, a browser, another
# program), one ingredient at a time or mixed, so that what breaks the game's
# sound or timing can be told apart.
#
#   bench/busy.sh SECONDS [INGREDIENT...]     (no ingredient: all of them)
#
#   memory   memory pressure: anonymous memory held and touched until little
#            is left, so the kernel reclaims the page cache (program code
#            included) and allocations wait for it (BUSY_RESERVE_MB, 1200,
#            stays free)
#   tasks    many runnable processes: 24 busy workers, as many short-lived
#            processes started over and over
#   io       writes that are synced to disk (fsync) and reads past the cache
#   xserver  the X server at $DISPLAY kept busy with full-screen grabs
#   compile  two C++ compilers at work
#
# Ends every load it started after SECONDS, or when it is stopped (SIGTERM).
# Needs stress-ng (scripts/install-deps.sh installs it).
set -euo pipefail
seconds=${1:?usage: busy.sh SECONDS [memory|tasks|io|xserver|compile]...}
shift
ingredients=("$@")
[ ${#ingredients[@]} -gt 0 ] || ingredients=(memory tasks io xserver compile)

work=$(mktemp -d)
pids=()
finish() {
    trap - EXIT TERM INT
    local p
    for p in "${pids[@]}"; do kill -- -"$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done
    # A screen grab stopped inside its own handler of the signal can hang
    # there for good: whatever is still running a moment later is killed.
    sleep 1
    for p in "${pids[@]}"; do kill -KILL -- -"$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
trap 'exit 0' TERM INT

# Each load in a process group of its own, so that it ends with all its children.
start() { setsid "$@" >/dev/null 2>&1 & pids+=("$!"); }

available_mb() { awk '/^MemAvailable/ { print int($2 / 1024) }' /proc/meminfo; }

for ingredient in "${ingredients[@]}"; do
    case $ingredient in
    memory)
        reserve=${BUSY_RESERVE_MB:-1200}
        take=$(($(available_mb) - reserve))
        if [ "$take" -gt 256 ]; then
            # Two workers hold their share and keep writing to it; a third
            # reads a file twice the reserve over and over, so the cache turns.
            start stress-ng --vm 2 --vm-bytes "$((take / 2))M" --vm-keep --vm-method write64 \
                --timeout "${seconds}s"
            dd if=/dev/zero of="$work/cached" bs=1M count=$((2 * reserve)) status=none
            start bash -c "while :; do cat '$work/cached' >/dev/null; done"
        fi
        ;;
    tasks)
        start stress-ng --cpu 24 --cpu-method int64 --fork 2 --timeout "${seconds}s"
        ;;
    io)
        start stress-ng --hdd 2 --hdd-opts fsync,wr-rnd --hdd-bytes 256M --temp-path "$work" \
            --timeout "${seconds}s"
        ;;
    xserver)
        if [ -n "${DISPLAY:-}" ]; then
            start bash -c "while :; do import -window root -silent png:- >/dev/null 2>&1; done"
            start bash -c "while :; do import -window root -silent png:- >/dev/null 2>&1; done"
        fi
        ;;
    compile)
        # A translation unit heavy on templates, compiled over and over.
        printf '%s\n' '#include <bits/stdc++.h>' '#include <regex>' \
            'int main() { std::map<std::string, std::vector<std::regex>> m; std::sort(m.begin()->second.begin(), m.begin()->second.end(), [](auto&, auto&) { return false; }); }' \
            >"$work/unit.cpp"
        for n in 1 2; do
            start bash -c "while :; do g++ -std=c++20 -O2 -c '$work/unit.cpp' -o '$work/unit$n.o'; done"
        done
        ;;
    *)
        echo "busy.sh: unknown ingredient $ingredient" >&2
        exit 2
        ;;
    esac
done

sleep "$seconds" &
pids+=("$!")
wait "$!" || true
