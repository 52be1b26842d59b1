#!/usr/bin/env bash
# Stops scripts/run.sh and scripts/test.sh when they were started through
# sudo: the game would run as root on the user's screen and leave a build
# folder the user cannot write to. Root's own login (no sudo) may run them.
set -euo pipefail
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  echo "Run it as yourself, without sudo: bash scripts/$1.sh (it asks for sudo only to install packages)." >&2
  exit 1
fi
