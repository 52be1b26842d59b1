#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and be tested.
# Only what is missing is installed; run as root (or through sudo).
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  qt6-base-dev qt6-multimedia-dev qt6-svg-dev qt6-qpa-plugins libgl-dev libxcb1-dev
  # the screen sampler of the end-to-end tests and benchmarks, the sound floor of the benchmarks
  libx11-dev libpulse-dev
  libgtest-dev
  # run: Japanese fonts, a Times-compatible serif, sound output
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation
  libqt6multimedia6 gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  # tests and looking at the windows
  xvfb xauth x11-utils imagemagick xdotool openbox wmctrl
  pulseaudio pulseaudio-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
