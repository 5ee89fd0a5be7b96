#!/usr/bin/env bash
# Takes the pictures of the program's windows in docs/screenshots again, on
# a virtual display (Xvfb), and checks each against its window (the test
# label kestrova_screenshots, which the default test run leaves out). The
# windows of a clinic's day show the laboratory simulator's data and print
# to the test rig's CUPS server, so the rig runs around them.
#   scripts/screenshots.sh [FOLDER]     (default: docs/screenshots)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_BUILD_DIR:-$ROOT/build}"
FOLDER="$(realpath -m "${1:-$ROOT/docs/screenshots}")"
"$ROOT/scripts/setup.sh" "$BUILD"
mkdir -p "$FOLDER"
cd "$BUILD"
KESTROVA_BUILD_DIR="$BUILD" "$ROOT/scripts/rig.sh" \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  env QT_QPA_PLATFORM=xcb KESTROVA_SCREENSHOT_DIR="$FOLDER" \
  ctest --output-on-failure -L '^kestrova_screenshots$'
echo "screenshots: $(ls "$FOLDER"/*.png | wc -l) pictures in $FOLDER"
