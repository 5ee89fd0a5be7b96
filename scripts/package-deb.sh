#!/usr/bin/env bash
# Builds the Debian package of the program in BUILD_DIR (default build/):
# the program and kestrova-cli only (the tests are not part of it), then
# CPack's DEB generator. Prints the package's path on the last line.
# Needs dpkg-dev and file (scripts/packages.txt) for dpkg-shlibdeps.
# Usage: scripts/package-deb.sh [BUILD_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(realpath -m "${1:-$ROOT/build}")"
# the package needs only these two programs built, not the whole tree
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${KESTROVA_BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON ${KESTROVA_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD" --target kestrova kestrova-cli
rm -f "$BUILD"/kestrova_*.deb
(cd "$BUILD" && cpack -G DEB >"$BUILD/cpack.log" 2>&1) || {
  cat "$BUILD/cpack.log" >&2
  exit 1
}
deb="$(ls "$BUILD"/kestrova_*.deb)"
echo "package-deb: $(dpkg-deb -f "$deb" Package Version Architecture Installed-Size | tr '\n' ' ')"
echo "$deb"
