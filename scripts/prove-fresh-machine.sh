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
LOG="$CHROOT.log"

# shellcheck source=lib/debian-chroot.sh
source "$ROOT/scripts/lib/debian-chroot.sh"
CHROOT="$(realpath -m "$CHROOT")"
start=$(date +%s)
debian_chroot_make "$CHROOT" "$LOG" || exit 1

# The clone: the committed state of the current branch, nothing else.
branch="$(git -C "$ROOT" rev-parse --abbrev-ref HEAD)"
commit="$(git -C "$ROOT" rev-parse HEAD)"
git clone -q --branch "$branch" --single-branch "$ROOT" "$CHROOT/root/kestrova"
echo "prove-fresh-machine: testing $branch at $commit in $CHROOT"

set +e
debian_chroot_run "$CHROOT" 'cd /root/kestrova && time ./scripts/test.sh "$@"' test.sh "$@" 2>&1 |
  tee "$LOG"
status=${PIPESTATUS[0]}
set -e
end=$(date +%s)
echo "prove-fresh-machine: scripts/test.sh exited $status after $(((end - start) / 60)) min $(((end - start) % 60)) s (log: $LOG)"
exit "$status"
