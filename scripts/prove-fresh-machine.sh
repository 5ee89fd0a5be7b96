#!/usr/bin/env bash
# Runs the test command on a fresh Debian 12 system: a new chroot made with
# debootstrap (minimal base, no package of the project installed), a clone
# of this repository's current branch inside it, and scripts/test.sh run
# there as root. Everything the tests need must then come from the
# project's own scripts (packages.txt, setup.sh, test.d/).
#
#   sudo scripts/prove-fresh-machine.sh [CHROOT_DIR] [-- test.sh arguments]
#
# The build inside uses CMAKE_BUILD_PARALLEL_LEVEL jobs (default 2).
# CHROOT_DIR (default /var/tmp/kestrova-fresh) must lie outside any git work
# tree; it is emptied first. The minimal base system is kept as
# CHROOT_DIR.base.tar.gz and reused on later runs (delete it for a new
# download); it holds nothing of the project. The log of the run is
# CHROOT_DIR.log. Needs root, debootstrap (installed when missing) and
# Debian's package mirror.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CHROOT="${1:-/var/tmp/kestrova-fresh}"
shift || true
[[ "${1:-}" == "--" ]] && shift
MIRROR="${KESTROVA_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
SECURITY_MIRROR="${KESTROVA_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}"
BASE="$CHROOT.base.tar.gz"
LOG="$CHROOT.log"

if [[ $(id -u) -ne 0 ]]; then
  echo "prove-fresh-machine: run as root (debootstrap and chroot need it)" >&2
  exit 1
fi
CHROOT="$(realpath -m "$CHROOT")"
if git -C "$(dirname "$CHROOT")" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "prove-fresh-machine: $CHROOT lies inside a git work tree; choose another folder" >&2
  exit 1
fi
command -v debootstrap >/dev/null || {
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
}

mounted=()
unmount_all() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -l "${mounted[$i]}" 2>/dev/null || true
  done
  mounted=()
}
trap unmount_all EXIT

# A chroot left by an interrupted run may still have file systems mounted:
# never delete through them.
if [[ -d "$CHROOT" ]]; then
  for m in dev/pts dev/shm dev proc sys tmp; do umount -l "$CHROOT/$m" 2>/dev/null || true; done
  if grep -q " $CHROOT/" /proc/mounts; then
    echo "prove-fresh-machine: something is still mounted below $CHROOT" >&2
    exit 1
  fi
  rm -rf --one-file-system "$CHROOT"
fi
mkdir -p "$CHROOT"

start=$(date +%s)
if [[ -s "$BASE" ]]; then
  echo "prove-fresh-machine: unpacking the base system from $BASE"
  tar -xzf "$BASE" -C "$CHROOT"
else
  echo "prove-fresh-machine: debootstrap bookworm (minbase) into $CHROOT"
  debootstrap --variant=minbase bookworm "$CHROOT" "$MIRROR" >"$LOG.debootstrap" 2>&1 || {
    tail -20 "$LOG.debootstrap" >&2
    exit 1
  }
  tar -czf "$BASE.new" -C "$CHROOT" . && mv "$BASE.new" "$BASE"
fi

# What a Debian installer leaves behind: the release with its updates and
# security suites, a host name, name resolution. Services are not started
# inside a chroot (policy-rc.d), as on any build chroot.
cat >"$CHROOT/etc/apt/sources.list" <<EOF
deb $MIRROR bookworm main
deb $MIRROR bookworm-updates main
deb $SECURITY_MIRROR bookworm-security main
EOF
cp /etc/resolv.conf "$CHROOT/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$CHROOT/usr/sbin/policy-rc.d"
chmod 755 "$CHROOT/usr/sbin/policy-rc.d"

for m in proc sys dev dev/pts; do
  mkdir -p "$CHROOT/$m"
done
mount -t proc proc "$CHROOT/proc" && mounted+=("$CHROOT/proc")
mount --rbind /sys "$CHROOT/sys" && mount --make-rslave "$CHROOT/sys" && mounted+=("$CHROOT/sys")
mount --bind /dev "$CHROOT/dev" && mounted+=("$CHROOT/dev")
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$CHROOT/dev/pts" && mounted+=("$CHROOT/dev/pts")
# a private /tmp: sockets and lock files of the chroot's servers stay apart
# from the host's
mount -t tmpfs -o mode=1777,size=8g tmpfs "$CHROOT/tmp" && mounted+=("$CHROOT/tmp")
mount -t tmpfs -o mode=1777 tmpfs "$CHROOT/dev/shm" && mounted+=("$CHROOT/dev/shm")

# The clone: the committed state of the current branch, nothing else.
branch="$(git -C "$ROOT" rev-parse --abbrev-ref HEAD)"
commit="$(git -C "$ROOT" rev-parse HEAD)"
git clone -q --branch "$branch" --single-branch "$ROOT" "$CHROOT/root/kestrova"
echo "prove-fresh-machine: testing $branch at $commit in $CHROOT"

set +e
chroot "$CHROOT" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
  CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-2}" \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
  /bin/bash -c 'cd /root/kestrova && time ./scripts/test.sh "$@"' test.sh "$@" 2>&1 | tee "$LOG"
status=${PIPESTATUS[0]}
set -e
end=$(date +%s)
echo "prove-fresh-machine: scripts/test.sh exited $status after $(((end - start) / 60)) min $(((end - start) % 60)) s (log: $LOG)"
exit "$status"
