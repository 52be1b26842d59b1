# Sourced by the bench's scripts: a private session for one run of the bench,
# ended with the script. It makes a scratch folder ($work), a desktop
# session's home, runtime, configuration and cache folders in it, an X server
# ($DISPLAY, its process $xserver) and a sound server with a null sink named
# "bench". What the script starts besides goes into started, to be ended with
# them.
work=$(mktemp -d)
started=()
cleanup() {
    local p
    for p in "${started[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# As a desktop session would have them, and private to this run.
mkdir -m 700 "$work/runtime" "$work/home"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache HOME=$work/home
export LC_ALL=C.UTF-8
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS PULSE_SERVER

# The X server picks a free display and tells its number on fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xserver=$!
started+=("$xserver")
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=:$(tr -d '\n' <"$work/display")
export DISPLAY

pulseaudio -n --daemonize=no --exit-idle-time=-1 --load=module-native-protocol-unix \
    --load="module-null-sink sink_name=bench" >/dev/null 2>&1 &
started+=("$!")
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && break; sleep 0.1; done
