#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian and the desktop's
# validators, installs it on this machine with apt, runs the end-to-end tests
# against the installed /usr/bin/fuwapomu, checks that the installed program
# plays its jingle when started from another folder, removes the package and
# checks that nothing of it is left. Run as root, after scripts/test.sh has
# built ./build (the end-to-end tests come from there).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build}
out=${DEB_BUILD_DIR:-build-deb}
export DEBIAN_FRONTEND=noninteractive

step() { printf '\n== %s\n' "$*"; }
die() { echo "FAILED: $*" >&2; exit 1; }

step "package"
DEB_BUILD_DIR=$out bash scripts/package.sh
deb=$(ls "$out"/fuwapomu_*_*.deb)
changes=$(ls "$out"/fuwapomu_*.changes)

step "lintian"
# Every tag is shown; an error or a warning fails the run. Lintian would
# rather not run as root: where an unprivileged user can read the package, it
# runs as that user.
lint=(lintian --display-info --pedantic --fail-on error,warning)
# The program has no public homepage. Where AppStream (1.0 on) refuses the
# metadata for that alone, lintian's AppStream check fails the same way and
# cannot say why: then, and only then, that one tag is let pass.
metainfo=assets/jp.fuwapomu.fuwapomu.metainfo.xml
if ! appstreamcli validate --no-net "$metainfo" >/dev/null 2>&1 &&
   bash scripts/validate-metainfo.sh "$metainfo" | grep -q 'only the homepage URL is missing'; then
  echo "lintian: appstream-metadata-validation-failed is let pass (the missing homepage alone)"
  lint+=(--suppress-tags appstream-metadata-validation-failed)
fi
lint+=("$(realpath "$changes")")
if [ "$(id -u)" -eq 0 ] && runuser -u nobody -- test -r "$(realpath "$deb")" 2>/dev/null; then
  runuser -u nobody -- env HOME=/tmp "${lint[@]}"
else
  "${lint[@]}"
fi
echo "lintian: no errors or warnings"

step "what the package asks for"
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
echo "Installed-Size: $(dpkg-deb --field "$deb" Installed-Size) KiB"
# Nothing for building or testing: no development packages, no test tools.
if grep -Eo '(^|, )[a-z0-9.+-]*(-dev|xvfb|xdotool|gtest|lintian|debhelper|cmake|weston|pyatspi)[a-z0-9.+-]*' <<<"$depends"; then
  die "the package depends on something for building or testing"
fi

step "install"
if dpkg-query -W -f='${db:Status-Abbrev}' fuwapomu 2>/dev/null | grep -q '^i'; then
  apt-get -o DPkg::Lock::Timeout=1200 remove -y -qq fuwapomu >/dev/null
fi
apt-get -o DPkg::Lock::Timeout=1200 install -y -q "./$deb" >/dev/null
files=$(dpkg -L fuwapomu)
for f in /usr/bin/fuwapomu /usr/share/fuwapomu/TODEMO.WAV /usr/share/applications/fuwapomu.desktop \
         /usr/share/metainfo/jp.fuwapomu.fuwapomu.metainfo.xml /usr/share/doc/fuwapomu/copyright \
         /usr/share/icons/hicolor/32x32/apps/fuwapomu.png /usr/share/icons/hicolor/64x64/apps/fuwapomu.png; do
  [ -f "$f" ] || die "$f is not installed"
done
desktop-file-validate /usr/share/applications/fuwapomu.desktop
[ -z "$(desktop-file-validate /usr/share/applications/fuwapomu.desktop 2>&1)" ] ||
  die "desktop-file-validate has something to say"
bash scripts/validate-metainfo.sh /usr/share/metainfo/jp.fuwapomu.fuwapomu.metainfo.xml
# The software centres' own view of the installed system finds the game.
appstreamcli refresh-cache --force >/dev/null
found=$(appstreamcli get jp.fuwapomu.fuwapomu 2>&1 || true)
echo "$found"
grep -q '^Identifier: jp.fuwapomu.fuwapomu' <<<"$found" || die "AppStream does not find the installed game"

step "the installed program plays its jingle, started from /"
runtime=$(mktemp -d)
chmod 700 "$runtime"
pulse_pid=""
cleanup() {
  [ -n "$pulse_pid" ] && kill "$pulse_pid" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime XDG_CONFIG_HOME=$runtime/config
pulseaudio -n --daemonize=no --exit-idle-time=-1 --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=jingle" >"$runtime/pulse.log" 2>&1 &
pulse_pid=$!
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink jingle
parec -d jingle.monitor --format=s16le --rate=44100 --channels=1 >"$runtime/rec.raw" &
rec_pid=$!
# The recording starts late; play only once it has begun.
for _ in $(seq 100); do [ -s "$runtime/rec.raw" ] && break; sleep 0.1; done
(cd / && xvfb-run -a timeout 10 /usr/bin/fuwapomu >"$runtime/program.log" 2>&1) || true
kill "$rec_pid"; wait "$rec_pid" 2>/dev/null || true
loudest=$(/usr/bin/python3 -c '
import array, sys
a = array.array("h", open(sys.argv[1], "rb").read()[: (1 << 24) & ~1])
print(max((abs(x) for x in a), default=0))' "$runtime/rec.raw")
echo "loudest sample while the demo ran: $loudest of 32767"
[ "$loudest" -gt 1000 ] || { cat "$runtime/program.log"; die "the installed program plays no jingle"; }
kill "$pulse_pid" 2>/dev/null || true
wait "$pulse_pid" 2>/dev/null || true
pulse_pid=""
unset XDG_CONFIG_HOME

step "end-to-end tests against /usr/bin/fuwapomu"
# The desktops' and the screen reader's runs (four window managers, the input
# method, Orca) met the same program in scripts/test.sh; here the installed
# program goes through the rest, which checks it end to end at a fraction of
# their time.
FUWAPOMU_BINARY=/usr/bin/fuwapomu ctest --test-dir "$build" -L e2e \
  -E '^(desktop_test[.]|input_method_test$|app[.]screen_reader$)' --output-on-failure --timeout 300

step "remove"
apt-get -o DPkg::Lock::Timeout=1200 remove -y -q fuwapomu >/dev/null
status=$(dpkg-query -W -f='${db:Status-Abbrev}' fuwapomu 2>/dev/null || true)
case "$status" in
  ""|un*|pn*) ;;
  *) die "after removal dpkg still knows fuwapomu as '$status'" ;;
esac
left=0
while IFS= read -r f; do
  if [ -e "$f" ] && ! [ -d "$f" ]; then echo "left behind: $f"; left=1; fi
done <<<"$files"
for d in /usr/share/fuwapomu /usr/share/doc/fuwapomu; do
  if [ -e "$d" ]; then echo "left behind: $d"; left=1; fi
done
[ $left -eq 0 ] || die "the removed package left files behind"
appstreamcli refresh-cache --force >/dev/null
if appstreamcli get jp.fuwapomu.fuwapomu >/dev/null 2>&1; then
  die "AppStream still offers the removed game"
fi
echo "removed: nothing of the package is left"
cd "$root"
