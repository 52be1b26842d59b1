#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and be tested.
# Only what is missing is installed; run as root (or through sudo).
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config
  qt6-base-dev qt6-svg-dev libpulse-dev qt6-qpa-plugins libgl-dev libxcb1-dev
  # the screen sampler of the end-to-end tests and benchmarks
  libx11-dev
  libgtest-dev
  # run: Japanese fonts, a Times-compatible serif, sound output, the desktop's
  # bell sound, Qt's own Japanese texts (context menus, message boxes)
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-liberation
  libpulse0 libcanberra0 libcanberra-pulse sound-theme-freedesktop
  qt6-translations-l10n
  # tests and looking at the windows
  xvfb xauth x11-utils imagemagick xdotool openbox wmctrl xclip
  pulseaudio pulseaudio-utils
  # the desktop's validators, the accessibility bus, a headless Wayland compositor
  desktop-file-utils appstream
  at-spi2-core python3-pyatspi dbus
  weston xwayland qt6-wayland python3-xlib
  # the screen reader walk (tests/app/screen_reader_test.py): Debian's screen
  # reader, the speech server it talks to, whose log gives what it was asked
  # to say, and the Japanese voice
  orca speech-dispatcher speech-dispatcher-espeak-ng
  # the Debian package: its build and its checks
  dpkg-dev debhelper lintian
  # the desktop's bell sound is an Ogg Vorbis file, decoded by the program;
  # the tests meet the session-bus autolaunch most desktops have (dbus-launch)
  libvorbis-dev dbus-x11
  # the bench's busy machine (bench/busy.sh): memory pressure, many runnable
  # processes and synced writes
  stress-ng
  # The desktops children use, for the end-to-end tests (tests/e2e/DesktopTest.cpp
  # and the input-method test): the window managers of Xfce, GNOME and KDE
  # (KWin draws no frames without breeze), the Japanese input method
  # (ibus with Mozc), xrandr to change the screen's size
  xfwm4 mutter kwin-x11 breeze
  ibus ibus-mozc
  x11-xserver-utils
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
