#!/usr/bin/env bash
# The README's test command and the package test on Debian 13 (trixie), in a
# root of its own made with debootstrap from the mirror apt on this machine
# already uses. The root is kept (in $FUWAPOMU_CI_ROOT, by default under
# /var/cache) and used again while it is whole and less than a week old;
# otherwise it is made anew. Each run starts with a new user's empty home and
# a fresh clone of this repository's HEAD in it.
#
# Packages are installed with the network; the tests then run without it, in
# namespaces of their own (network, so no abstract X or sound socket can meet
# this machine's; processes; IPC; mounts), as an ordinary user with sudo, as a
# parent would. Afterwards nothing may be left in /tmp, the user's home or the
# clone. Run as root.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
root=${FUWAPOMU_CI_ROOT:-/var/cache/fuwapomu-ci/trixie}
suite=trixie
user=parent
max_age_days=7
marker=$root/.fuwapomu-ci-root

step() { printf '\n== Debian 13: %s\n' "$*"; }
die() { echo "FAILED: $*" >&2; exit 1; }
timed() {  # timed NAME command...: runs it and says how long it took
  local name=$1 start=$SECONDS; shift
  local status
  set +e
  (set -e; "$@")
  status=$?
  set -e
  printf '== Debian 13: %s took %d s%s\n' "$name" $((SECONDS - start)) "$([ $status -eq 0 ] || echo ", FAILED (status $status)")" |
    tee -a "$timings"
  [ $status -eq 0 ] || exit $status
}
timings=$(mktemp)
trap 'rm -f "$timings"' EXIT

[ "$(id -u)" -eq 0 ] || die "run as root (debootstrap, chroot and namespaces need it)"
mkdir -p "$(dirname "$root")"
# One run at a time uses the root; another waits for it.
exec 9>"$root.lock"
flock 9

# The first URI apt on this machine reads a Debian suite from, and the one it
# reads security updates from (deb822 .sources files, then one-line lists).
mirror_of() {  # mirror_of main|security
  local want=$1 f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -r "$f" ] || continue
    awk -v want="$want" 'BEGIN { RS = ""; FS = "\n" }
      { types = ""; uris = ""; suites = ""; enabled = "yes"
        for (i = 1; i <= NF; i++) {
          if ($i ~ /^Types:/) types = $i
          else if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris) }
          else if ($i ~ /^Suites:/) { suites = $i; sub(/^Suites:[ \t]*/, "", suites) }
          else if ($i ~ /^Enabled:[ \t]*no/) enabled = "no"
        }
        security = suites ~ /-security/
        if (enabled == "yes" && types ~ /[: ]deb( |$)/ && uris != "" &&
            ((want == "security") == security)) { split(uris, u, /[ \t]+/); print u[1]; exit }
      }' "$f"
  done
  { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
    sed -n 's/^deb[ \t]\+\(\[[^]]*\][ \t]\+\)\?//p' |
    awk -v want="$want" '((want == "security") == ($2 ~ /-security/)) { print $1 }'
}
mirror=$(mirror_of main | sed -n 1p)
security=$(mirror_of security | sed -n 1p)
[ -n "$mirror" ] || die "apt on this machine reads from no Debian mirror"

root_is_whole() {
  [ -f "$marker" ] || return 1
  [ -n "$(find "$marker" -mtime -"$max_age_days")" ] || { echo "the Debian 13 root is over $max_age_days days old"; return 1; }
  grep -q '^13\.\|^trixie' "$root/etc/debian_version" || return 1
  [ -z "$(chroot "$root" dpkg --audit 2>&1)" ] || { echo "dpkg finds the Debian 13 root broken"; return 1; }
  chroot "$root" sudo -u "$user" true || return 1
}

make_root() {
  step "making a Debian 13 root in $root from $mirror"
  command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=1200 install -y -qq --no-install-recommends debootstrap >/dev/null
  rm -rf "$root"
  mkdir -p "$(dirname "$root")"
  debootstrap --variant=minbase --include=git,ca-certificates,sudo,iproute2 \
    --keyring=/usr/share/keyrings/debian-archive-keyring.gpg "$suite" "$root" "$mirror" >"$root.log" 2>&1 ||
    { tail -30 "$root.log"; die "debootstrap failed"; }
  rm -f "$root.log" "$root/etc/apt/sources.list"
  {
    printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$mirror" "$suite" "$suite"
    [ -z "$security" ] ||
      printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$security" "$suite"
  } >"$root/etc/apt/sources.list.d/debian.sources"
  chroot "$root" useradd --create-home --shell /bin/bash "$user"
  echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
  chmod 440 "$root/etc/sudoers.d/$user"
  date -u >"$marker"
}

# in_root net|nonet command...: runs a command in the root, in namespaces of
# its own: its own /proc, /dev/shm and IPC; every process it starts ends with
# it; with nonet, a network of its own with only loopback.
in_root() {
  local net=()
  [ "$1" = nonet ] && net=(--net)
  shift
  unshare --mount --propagation private --ipc --pid --fork "${net[@]}" \
    bash -c '
      set -e
      root=$1; shift
      mount --rbind /dev "$root/dev"
      mount -t tmpfs -o mode=1777,nosuid,nodev shm "$root/dev/shm"
      mount -t proc proc "$root/proc"
      mount -t sysfs sys "$root/sys" 2>/dev/null || mount --rbind /sys "$root/sys"
      chroot "$root" ip link set lo up 2>/dev/null || true
      chroot "$root" "$@"
    ' in_root "$root" "$@"
}
as_user() {  # as_user command line, in the user's clone
  printf 'cd ~/fuwapomu && CI=%q %s' "${CI:-}" "$1"
}

if ! root_is_whole 2>/dev/null; then
  timed "debootstrap" make_root
else
  step "using the Debian 13 root in $root (made $(cat "$marker"))"
fi
printf '%s\n' "127.0.0.1 localhost" "127.0.1.1 $(hostname)" >"$root/etc/hosts"

step "a new user's empty home, and a fresh clone"
rm -rf "${root:?}/home/$user" "${root:?}"/tmp/* "${root:?}"/tmp/.[!.]* 2>/dev/null || true
chroot "$root" mkhomedir_helper "$user" 2>/dev/null ||
  { mkdir -p "$root/home/$user"; cp -a "$root/etc/skel/." "$root/home/$user/"; }
git clone --quiet --no-hardlinks "$src" "$root/home/$user/fuwapomu"
chroot "$root" chown -R "$user:$user" "/home/$user"
chroot "$root" chmod 700 "/home/$user"

step "installing what the tests and the package need (with the network)"
timed "install" in_root net sudo -u "$user" -H bash -c "$(as_user 'bash scripts/install-deps.sh test package')"

# As on a booted system, where the X servers' socket folder is there already.
mkdir -p "$root/tmp/.X11-unix" && chmod 1777 "$root/tmp/.X11-unix"
before=$(mktemp)
in_root nonet bash -c "find /tmp /home/$user -path /home/$user/fuwapomu -prune -o -print | sort" >"$before"

step "bash scripts/test.sh (as $user, without a network)"
timed "build and tests" in_root nonet sudo -u "$user" -H bash -c "$(as_user 'bash scripts/test.sh')"

step "the tests left nothing behind"
after=$(mktemp)
in_root nonet bash -c "find /tmp /home/$user -path /home/$user/fuwapomu -prune -o -print | sort" >"$after"
left=$(comm -13 "$before" "$after")
rm -f "$before" "$after"
status=$(chroot "$root" sudo -u "$user" git -C "/home/$user/fuwapomu" status --porcelain --ignored=no)
[ -z "$left" ] || { echo "$left"; die "the tests left these in /tmp or the home"; }
[ -z "$status" ] || { echo "$status"; die "the tests left the clone changed"; }
echo "nothing left in /tmp, /home/$user or the clone"

step "bash scripts/package-test.sh (as root, without a network)"
timed "package test" in_root nonet bash -c "cd /home/$user/fuwapomu && CI=${CI:-} bash scripts/package-test.sh"

echo
cat "$timings"
