#!/usr/bin/env bash
# Runs accessibility_test.py against the program given as $1 (or
# $FUWAPOMU_BINARY) on a private X server, in a session bus of its own; $2 is
# the program_texts tool. The accessibility bus and the desktop settings'
# cache keep their files in a scratch folder, removed afterwards, not in the
# user's home.
set -euo pipefail
binary=${FUWAPOMU_BINARY:-$1}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 700 "$scratch"
XDG_RUNTIME_DIR=$scratch XDG_CACHE_HOME=$scratch/cache XDG_CONFIG_HOME=$scratch/config \
  bash "$here/../support/on-private-x.sh" \
  dbus-run-session -- /usr/bin/python3 -B "$here/accessibility_test.py" "$binary" "$2"
