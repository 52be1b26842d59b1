#!/usr/bin/env bash
# on-private-x.sh COMMAND...: runs COMMAND with DISPLAY set to an X server of
# its own (Xvfb, 1024x768, no TCP), which ends with it. The server picks a
# free display itself, so tests that start at the same moment never reach
# for the same one, and it has gone, its lock file with it, when this returns.
set -euo pipefail
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fuwapomu-x.XXXXXX")
xvfb=
finish() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap finish EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
xvfb=$!
for _ in $(seq 600); do
  [ -s "$scratch/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$scratch/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$scratch/display" ] || { echo "Xvfb gave no display within 60 s" >&2; exit 1; }
export DISPLAY=:$(head -1 "$scratch/display")
status=0
"$@" || status=$?
exit "$status"
