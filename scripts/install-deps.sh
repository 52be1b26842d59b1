#!/usr/bin/env bash
# Installs the Debian packages one way of using the game needs, only those not
# yet installed:
#
#   bash scripts/install-deps.sh run       building and running the game
#   bash scripts/install-deps.sh test      the same, and what the tests use
#   bash scripts/install-deps.sh package   the same as run, and what building
#                                          and checking the Debian package uses
#
# Several may be named at once. Run it as yourself: only apt-get goes through
# sudo. Before it installs anything it says what and how much (download and
# disk space); on a terminal it asks first. What it installed is written, one
# package a line, to installed-packages.txt beside the scripts' folder, so
# that `bash scripts/remove-deps.sh` can take exactly that away again.
set -euo pipefail
cd "$(dirname "$0")/.."

# Building the game, and what it needs at run time: Japanese fonts, a
# Times-compatible serif, the sound client library (never a sound server), the
# desktop's bell sound (an Ogg Vorbis file the game decodes itself), Qt's own Japanese texts, Qt on a Wayland desktop.
run_packages=(
  cmake
  g++
  make
  pkgconf
  qt6-base-dev
  libpulse-dev
  qt6-qpa-plugins
  libgl-dev
  libxcb1-dev
  fonts-ipafont-gothic
  fonts-ipafont-mincho
  fonts-liberation
  libpulse0
  libvorbis-dev
  sound-theme-freedesktop
  qt6-translations-l10n
  qt6-wayland
)

# The tests: GoogleTest, the screen sampler, a private X server, window
# manager and sound server, the tools that drive and read the screen, the
# desktop's validators, the accessibility bus, a headless Wayland compositor;
# Qt Svg for the picture generator (-DFUWAPOMU_ASSETGEN=ON).
test_packages=(
  qt6-svg-dev
  libgtest-dev
  libx11-dev
  xvfb
  xauth
  x11-utils
  imagemagick
  xdotool
  openbox
  wmctrl
  xclip
  pulseaudio
  pulseaudio-utils
  desktop-file-utils
  appstream
  at-spi2-core
  python3-pyatspi
  dbus
  weston
  xwayland
  python3-xlib
  # the session-bus autolaunch most desktops have (dbus-launch), met by the tests
  dbus-x11
  # the screen reader walk (tests/app/screen_reader_test.py): Debian's screen
  # reader, the speech server it talks to, whose log gives what it was asked
  # to say, and the Japanese voice
  orca
  speech-dispatcher
  speech-dispatcher-espeak-ng
  # the desktops children use (tests/e2e/DesktopTest.cpp and the input-method
  # test): the window managers of Xfce, GNOME and KDE (KWin draws no frames
  # without breeze), the Japanese input method (ibus with Mozc), xrandr
  xfwm4
  mutter
  kwin-x11
  breeze
  ibus
  ibus-mozc
  x11-xserver-utils
  # the bench's busy machine (bench/busy.sh): memory pressure, many runnable
  # processes and synced writes
  stress-ng
)

# KDE Plasma 6 (Debian 13 on) has its global shortcuts, Alt+F4 among them, in
# a daemon of their own that a Plasma session starts; Plasma 5's come with KWin.
version_id=$(. /etc/os-release 2>/dev/null && echo "${VERSION_ID:-}")
if [ -z "$version_id" ] || [ "${version_id%%.*}" -ge 13 ] 2>/dev/null; then
  test_packages+=(kglobalacceld)
fi

# The Debian package: its build and its checks.
package_packages=(
  build-essential
  dpkg-dev
  debhelper
  fakeroot
  lintian
  desktop-file-utils
  appstream
)

[ $# -gt 0 ] || set -- run
wanted=()
for set_name in "$@"; do
  case "$set_name" in
    run) wanted+=("${run_packages[@]}") ;;
    test) wanted+=("${run_packages[@]}" "${test_packages[@]}") ;;
    package) wanted+=("${run_packages[@]}" "${package_packages[@]}") ;;
    *) echo "usage: $0 [run] [test] [package]" >&2; exit 2 ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# sudo forgets the environment; env hands apt and debconf theirs.
as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -eq 0 ] || as_root=(sudo "${as_root[@]}")
apt=(apt-get -o DPkg::Lock::Timeout=1200 -o Acquire::Retries=3)

echo "Needed for '$*' and not yet installed: ${missing[*]}"
echo "Reading the package lists (apt-get update, with sudo)..."
"${as_root[@]}" "${apt[@]}" -qq update
# apt's own summary, with nothing installed yet: how many packages with what
# they pull in, how much to download, how much disk space.
summary=$("${as_root[@]}" "${apt[@]}" install --no-install-recommends --assume-no "${missing[@]}" 2>&1 || true)
grep -qE '^E:' <<<"$summary" && { echo "$summary" >&2; exit 1; }
echo "To install:"
grep -E 'newly installed|^Need to get|^After this operation' <<<"$summary" | sed 's/^/  /'
if [ -t 0 ] && [ -t 1 ] && [ -z "${CI:-}" ]; then
  read -r -p "Install them? [Y/n] " answer
  case "$answer" in [nN]*) echo "Nothing installed."; exit 1 ;; esac
fi
# What apt will install because of this request, to be written down below.
mapfile -t new < <(sed -n '/^The following NEW packages will be installed:/,/^[^ ]/{/^ /p}' <<<"$summary" | tr -s ' ' '\n' | sed '/^$/d')
"${as_root[@]}" "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# Only what was asked for is written down: apt itself marks what those pulled
# in as installed automatically, and takes that away with them.
record=installed-packages.txt
for p in "${missing[@]}"; do
  printf '%s\n' "${new[@]}" | grep -qx "$p" && echo "$p"
done >>"$record"
sort -u -o "$record" "$record"
echo "Installed ${#new[@]} packages; written down in $record (bash scripts/remove-deps.sh takes them away)."
