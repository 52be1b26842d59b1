#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the program, its
# jingle, its menu entry and its icons land where a desktop looks for them.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for f in bin/fuwapomu share/fuwapomu/TODEMO.WAV share/applications/fuwapomu.desktop \
         share/icons/hicolor/32x32/apps/fuwapomu.png share/icons/hicolor/64x64/apps/fuwapomu.png; do
  if [ -f "$prefix/$f" ]; then echo "installed $f"; else echo "MISSING $f"; status=1; fi
done
[ -x "$prefix/bin/fuwapomu" ] || { echo "the program is not executable"; status=1; }
grep -q '^Exec=fuwapomu$' "$prefix/share/applications/fuwapomu.desktop" || { echo "bad Exec line"; status=1; }
grep -q '^Icon=fuwapomu$' "$prefix/share/applications/fuwapomu.desktop" || { echo "bad Icon line"; status=1; }
exit $status
