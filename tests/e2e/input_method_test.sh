#!/usr/bin/env bash
# The Japanese input method (ibus with Mozc, switched on at start, as a child
# finds it) in the drill's answer box: the digits being composed are marked
# in the box, unlike the committed ones; the first Enter only commits; a
# full-width answer is judged right. Mozc's server does not start for root:
# the session runs as the unprivileged user nobody, with a home of its own
# that goes with the test.
# Usage: input_method_test.sh PROGRAM PROGRAM_TEXTS [SHOT]: SHOT keeps the screen while composing.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "skipped: starting a session as another user needs root"
  exit 77
fi
binary=${FUWAPOMU_BINARY:-$1}
texts=$2
shot_keep=${3:-}
user=nobody
work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Waits for a command to succeed, up to $1 seconds.
wait_for() {
  local deadline=$((SECONDS + $1)) what=$2; shift 2
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting until $what"
    sleep 0.1
  done
}

chmod 755 "$work"
# The tools run as root (openbox, the screenshots) keep what they write here too.
mkdir -p "$work/root"
export HOME="$work/root" XDG_CONFIG_HOME="$work/root/config" XDG_CACHE_HOME="$work/root/cache" \
  XDG_DATA_HOME="$work/root/data" XDG_RUNTIME_DIR="$work/root" NO_AT_BRIDGE=1
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
chmod 700 "$work/root"
home=$work/home
mkdir -p "$home/.config/mozc" "$work/runtime"
cat > "$home/.config/mozc/ibus_config.textproto" <<'CONF'
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
CONF
chown -R "$user": "$home" "$work/runtime"
chmod 700 "$work/runtime"

# The X server and the window manager, as root.
Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp > "$work/display" 2> "$work/xvfb.log" &
pids+=($!)
wait_for 20 "the X server starts" test -s "$work/display"
export DISPLAY=:$(head -1 "$work/display")
openbox --sm-disable > "$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 20 "openbox manages the screen" wmctrl -m > /dev/null 2>&1

# The child's session: a session bus, ibus with Mozc, the program, in a
# process namespace of their own, so that all of it ends with the test.
cat > "$work/session.sh" <<'SESSION'
set -eu
dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" &
for i in $(seq 300); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
ibus-daemon --daemonize --replace --panel=disable
for i in $(seq 300); do ibus list-engine 2> /dev/null | grep -q mozc-jp && break; sleep 0.1; done
for i in $(seq 300); do
  ibus engine mozc-jp 2> /dev/null || true
  [ "$(ibus engine 2> /dev/null)" = mozc-jp ] && break
  sleep 0.1
done
echo "input method: $(ibus engine)"
exec "$PROGRAM"
SESSION
unshare --pid --fork --kill-child --mount-proc \
  setpriv --reuid="$user" --regid=nogroup --clear-groups --reset-env \
  env HOME="$home" DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$work/runtime" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 \
  QT_IM_MODULE=ibus XMODIFIERS=@im=ibus NO_AT_BRIDGE=1 GTK_A11Y=none PROGRAM="$binary" PULSE_SERVER="unix:$work/no-sound" \
  sh "$work/session.sh" > "$work/program.log" 2>&1 &
pids+=($!)

"$texts" > "$work/texts.json"
python3 "$(dirname "$0")/input_method_test.py" "$work/texts.json" $shot_keep || {
  echo "--- the session's output:" >&2; cat "$work/program.log" >&2; exit 1; }
