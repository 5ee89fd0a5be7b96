# A fresh Debian 12 chroot for the proofs on a clean system
# (scripts/prove-fresh-machine.sh, scripts/prove-deb.sh). Sourced; run as
# root. The minimal base system is kept as CHROOT.base.tar.gz (or the file
# KESTROVA_DEBIAN_BASE names) and reused on
# later runs (delete it for a new download); it holds nothing of the
# project.
#
#   debian_chroot_make CHROOT LOG   empty CHROOT (refusing a folder inside a
#                                   git work tree or with something mounted
#                                   below it), unpack or debootstrap the base
#                                   system, set up apt, host name resolution
#                                   and no service starts, mount /proc, /sys,
#                                   /dev, a private /tmp and /dev/shm
#   debian_chroot_unmount           unmount them again (also on exit)
MIRROR="${KESTROVA_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
SECURITY_MIRROR="${KESTROVA_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}"
DEBIAN_CHROOT_MOUNTED=()

debian_chroot_unmount() {
  local i
  for ((i = ${#DEBIAN_CHROOT_MOUNTED[@]} - 1; i >= 0; i--)); do
    umount -l "${DEBIAN_CHROOT_MOUNTED[$i]}" 2>/dev/null || true
  done
  DEBIAN_CHROOT_MOUNTED=()
}

debian_chroot_make() {
  local chroot="$1" log="$2" base="${KESTROVA_DEBIAN_BASE:-$1.base.tar.gz}" m
  if [[ $(id -u) -ne 0 ]]; then
    echo "debian-chroot: run as root (debootstrap and chroot need it)" >&2
    return 1
  fi
  if git -C "$(dirname "$chroot")" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "debian-chroot: $chroot lies inside a git work tree; choose another folder" >&2
    return 1
  fi
  trap debian_chroot_unmount EXIT
  # A chroot left by an interrupted run may still have file systems
  # mounted: never delete through them.
  if [[ -d "$chroot" ]]; then
    for m in dev/pts dev/shm dev proc sys tmp; do umount -l "$chroot/$m" 2>/dev/null || true; done
    if grep -q " $chroot/" /proc/mounts; then
      echo "debian-chroot: something is still mounted below $chroot" >&2
      return 1
    fi
    rm -rf --one-file-system "$chroot"
  fi
  mkdir -p "$chroot"

  if [[ -s "$base" ]]; then
    echo "debian-chroot: unpacking the base system from $base"
    tar -xzf "$base" -C "$chroot"
  else
    command -v debootstrap >/dev/null || {
      apt-get update -qq
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
    }
    echo "debian-chroot: debootstrap bookworm (minbase) into $chroot"
    debootstrap --variant=minbase bookworm "$chroot" "$MIRROR" >"$log.debootstrap" 2>&1 || {
      tail -20 "$log.debootstrap" >&2
      return 1
    }
    tar -czf "$base.new" -C "$chroot" . && mv "$base.new" "$base"
  fi

  # What a Debian installer leaves behind: the release with its updates and
  # security suites, a host name, name resolution. Services are not started
  # inside a chroot (policy-rc.d), as on any build chroot.
  cat >"$chroot/etc/apt/sources.list" <<SOURCES
deb $MIRROR bookworm main
deb $MIRROR bookworm-updates main
deb $SECURITY_MIRROR bookworm-security main
SOURCES
  cp /etc/resolv.conf "$chroot/etc/resolv.conf"
  printf '#!/bin/sh\nexit 101\n' >"$chroot/usr/sbin/policy-rc.d"
  chmod 755 "$chroot/usr/sbin/policy-rc.d"

  for m in proc sys dev dev/pts; do
    mkdir -p "$chroot/$m"
  done
  mount -t proc proc "$chroot/proc" && DEBIAN_CHROOT_MOUNTED+=("$chroot/proc")
  mount --rbind /sys "$chroot/sys" && mount --make-rslave "$chroot/sys" &&
    DEBIAN_CHROOT_MOUNTED+=("$chroot/sys")
  mount --bind /dev "$chroot/dev" && DEBIAN_CHROOT_MOUNTED+=("$chroot/dev")
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$chroot/dev/pts" &&
    DEBIAN_CHROOT_MOUNTED+=("$chroot/dev/pts")
  # a private /tmp: sockets and lock files of the chroot's servers stay
  # apart from the host's
  mount -t tmpfs -o mode=1777,size=8g tmpfs "$chroot/tmp" && DEBIAN_CHROOT_MOUNTED+=("$chroot/tmp")
  mount -t tmpfs -o mode=1777 tmpfs "$chroot/dev/shm" && DEBIAN_CHROOT_MOUNTED+=("$chroot/dev/shm")
}

# Runs a bash command line inside CHROOT as root, with a clean environment.
#   debian_chroot_run CHROOT COMMAND [ARGUMENTS...]   ($0 is the command)
debian_chroot_run() {
  local chroot="$1"
  shift
  chroot "$chroot" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-2}" /bin/bash -c "$@"
}
