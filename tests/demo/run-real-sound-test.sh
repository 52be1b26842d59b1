#!/bin/sh
# Runs the demo's real-sound test on its own: the jingle played through the
# program's real sound output into a PulseAudio null sink of the test's own,
# recorded from the sink's monitor, and cut off by a Shift key.
# Needs the Debian packages pulseaudio and pulseaudio-utils (parec).
#
#   tests/demo/run-real-sound-test.sh [build directory]   (default: build)
set -eu
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build_dir=${1:-"$source_dir/build"}
for tool in pulseaudio parec; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: apt-get install pulseaudio pulseaudio-utils" >&2
        exit 1
    fi
done
cmake --build "$build_dir" -j2 --target demo_sound_test
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" QT_LOGGING_RULES='qt.multimedia*=false' \
    "$build_dir/tests/demo/demo_sound_test"
