#!/usr/bin/env bash
# Builds the Debian package with dpkg-buildpackage from a copy of the working
# tree (the files git tracks or would track) in ./build-deb, or $DEB_BUILD_DIR,
# so the tree stays clean and the package and its .changes land in one place:
# build-deb/fuwapomu_<version>_<arch>.deb. First installs what building the
# package needs and is missing (build-essential, debhelper, lintian...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh package
out=$(realpath -m "${DEB_BUILD_DIR:-build-deb}")
rm -rf "$out"
mkdir -p "$out/fuwapomu"
# Run as root in a clone of one's own (sudo), git asks to be told that the
# clone is to be trusted.
git -c safe.directory="$PWD" ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | tar -xf - -C "$out/fuwapomu"
cd "$out/fuwapomu"
DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc >"$out/build.log" 2>&1 ||
  { tail -40 "$out/build.log"; exit 1; }
ls "$out"/*.deb
