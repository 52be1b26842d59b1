#!/usr/bin/env bash
# Runs screen_reader_test.py against the program given as $1 (or
# $FUWAPOMU_BINARY) on a private X server, in a session bus of its own; $2 is
# the program_texts tool. The screen reader and the speech server get a home
# and runtime folders of their own in a temporary folder, removed at the end.
set -euo pipefail
binary=${FUWAPOMU_BINARY:-$1}
here=$(cd "$(dirname "$0")" && pwd)
for tool in orca speech-dispatcher openbox xdotool; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/fuwapomu-orca.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/home" "$scratch/run"
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_DATA_HOME="$scratch/home/.local/share" XDG_CACHE_HOME="$scratch/home/.cache"
export XDG_STATE_HOME="$scratch/home/.local/state" TMPDIR="$scratch"
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE
bash "$here/../support/on-private-x.sh" \
  dbus-run-session -- /usr/bin/python3 "$here/screen_reader_test.py" "$binary" "$2" "$scratch"
