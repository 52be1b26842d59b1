#!/usr/bin/env bash
# Takes away the Debian packages scripts/install-deps.sh installed (through
# scripts/run.sh, scripts/test.sh or scripts/package.sh), as written down in
# installed-packages.txt, with what they pulled in and nothing else needs:
# they are marked as installed automatically and apt's autoremove removes
# them, showing the list first. Packages that were there before are kept.
# Run it as yourself: only apt-get goes through sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
record=installed-packages.txt
[ -s "$record" ] || { echo "Nothing written down in $record: these scripts installed nothing here."; exit 0; }
installed=()
while IFS= read -r p; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" && installed+=("$p")
done <"$record"
as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -eq 0 ] || as_root=(sudo "${as_root[@]}")
apt=(apt-get -o DPkg::Lock::Timeout=1200)
if [ ${#installed[@]} -gt 0 ]; then
  "${as_root[@]}" apt-mark auto "${installed[@]}" >/dev/null
  yes=()
  [ -t 0 ] && [ -z "${CI:-}" ] || yes=(-y)
  "${as_root[@]}" "${apt[@]}" "${yes[@]}" autoremove
fi
rm -f "$record"
