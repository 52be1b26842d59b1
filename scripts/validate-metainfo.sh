#!/usr/bin/env bash
# Validates the AppStream metadata file $1 with appstreamcli, pedantic and
# without the network. The program has no public homepage, and AppStream 1.0
# warns about a missing homepage URL; that one warning, alone, is accepted
# (and said). Any other issue that makes the validator fail fails here.
set -euo pipefail
file=$1
status=0
out=$(appstreamcli validate --no-net --pedantic "$file" 2>&1) || status=$?
echo "$out"
[ $status -eq 0 ] && exit 0
issues=$(grep -E '^[EWIP]: ' <<<"$out" || true)
if [ -n "$issues" ] && ! grep -qvE '^W: [^ ]+:~: url-homepage-missing$' <<<"$issues"; then
  echo "appstreamcli $(appstreamcli --version | sed -n 's/^AppStream version: //p'): only the homepage URL is missing; the program has none, accepted"
  exit 0
fi
exit 1
