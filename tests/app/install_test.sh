#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the program, its
# jingle, its menu entry, its icons, its manual page and its software-centre
# metadata land where a desktop looks for them, and that the desktop's own
# validators accept the menu entry and the metadata.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
fail() { echo "$*"; status=1; }
for f in bin/fuwapomu share/fuwapomu/TODEMO.WAV share/applications/fuwapomu.desktop \
         share/metainfo/jp.fuwapomu.fuwapomu.metainfo.xml share/man/man6/fuwapomu.6 \
         share/icons/hicolor/32x32/apps/fuwapomu.png share/icons/hicolor/64x64/apps/fuwapomu.png; do
  if [ -f "$prefix/$f" ]; then echo "installed $f"; else fail "MISSING $f"; fi
done
[ -x "$prefix/bin/fuwapomu" ] || fail "the program is not executable"
desktop=$prefix/share/applications/fuwapomu.desktop
grep -q '^Exec=fuwapomu$' "$desktop" || fail "bad Exec line"
grep -q '^Icon=fuwapomu$' "$desktop" || fail "bad Icon line"

# Every icon is drawn at the size its folder promises: a desktop takes the
# folder's word and would otherwise show it blurred or cut.
for icon in "$prefix"/share/icons/hicolor/*/apps/fuwapomu.png; do
  folder=$(basename "$(dirname "$(dirname "$icon")")")
  size=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$icon")
  if [ "$size" = "$folder" ]; then echo "icon $folder"; else fail "icon in $folder is $size"; fi
done
for unexpected in "$prefix"/share/icons/hicolor/*/apps/*; do
  case "$unexpected" in
    */fuwapomu.png|*/scalable/apps/fuwapomu.svg) ;;
    *) fail "unexpected icon file $unexpected" ;;
  esac
done

# The validators' hints count as failures: a hint today is a menu entry or a
# software-centre page shown wrongly somewhere.
out=$(desktop-file-validate "$desktop" 2>&1) || true
[ -z "$out" ] || fail "desktop-file-validate: $out"
bash "$(dirname "$0")/../../scripts/validate-metainfo.sh" "$prefix/share/metainfo/jp.fuwapomu.fuwapomu.metainfo.xml" ||
  fail "appstreamcli rejects the metadata"
# The metadata names the menu entry it describes.
grep -q '<launchable type="desktop-id">fuwapomu.desktop</launchable>' \
  "$prefix/share/metainfo/jp.fuwapomu.fuwapomu.metainfo.xml" || fail "the metadata launches no fuwapomu.desktop"
exit $status
