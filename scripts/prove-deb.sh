#!/usr/bin/env bash
# Proves the Debian package on a clean Debian 12 system set up as a
# clinic's PC: builds it (scripts/package-deb.sh), installs the Firebird
# server package and then the package with apt into a fresh chroot (no
# recommended packages, so its Depends alone must suffice), and as two
# ordinary users there (scripts/lib/check-installed-deb.sh) checks that
# kestrova-cli answers and that the program starts: on a virtual display
# its launcher prepares each user's own program folder (settings, logos, a
# new database) and the program shows its first window, the notice of the
# settings a site must still write; with those written, its main window
# and the login. Each user then imports a patient with kestrova-cli and
# finds it on the order list; a program folder shared through KESTROVA_HOME
# is refused to the second user with the reason. The windows are listed
# and photographed.
#
#   sudo scripts/prove-deb.sh [CHROOT_DIR] [BUILD_DIR]
#
# CHROOT_DIR (default /var/tmp/kestrova-deb) is emptied first; the base
# system comes from CHROOT_DIR.base.tar.gz, or the file KESTROVA_DEBIAN_BASE
# names, else debootstrap (scripts/lib/debian-chroot.sh). The log of the
# run is CHROOT_DIR.log, the pictures of the screen CHROOT_DIR.screen.png
# (first start), CHROOT_DIR.screen-configured.png and
# CHROOT_DIR.screen-shared.png (the second user on the first one's folder).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CHROOT="$(realpath -m "${1:-/var/tmp/kestrova-deb}")"
BUILD="${2:-$ROOT/build}"
LOG="$CHROOT.log"

deb="$("$ROOT/scripts/package-deb.sh" "$BUILD" | tail -1)"
echo "prove-deb: $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Depends | sed 's/^/prove-deb: Depends: /'

# shellcheck source=lib/debian-chroot.sh
source "$ROOT/scripts/lib/debian-chroot.sh"
debian_chroot_make "$CHROOT" "$LOG" || exit 1
install -m 644 "$deb" "$CHROOT/root/kestrova.deb"
install -m 755 "$ROOT/scripts/lib/check-installed-deb.sh" "$CHROOT/root/check-installed-deb.sh"

set +e
debian_chroot_run "$CHROOT" /root/check-installed-deb.sh 2>&1 | tee "$LOG"
status=${PIPESTATUS[0]}
set -e
for shot in screen screen-configured screen-shared; do
  [[ -s "$CHROOT/root/$shot.png" ]] && cp "$CHROOT/root/$shot.png" "$CHROOT.$shot.png" &&
    echo "prove-deb: a picture of the screen: $CHROOT.$shot.png"
done
echo "prove-deb: the check in the chroot exited $status (log: $LOG)"
exit "$status"
