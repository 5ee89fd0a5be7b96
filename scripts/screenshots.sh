#!/usr/bin/env bash
# Takes the pictures of the program's windows in docs/screenshots again, on
# a virtual display (Xvfb), and checks each against its window (the test
# label kestrova_screenshots, which the default test run leaves out). The
# windows of a clinic's day show the laboratory simulator's data and print
# to the test rig's CUPS server, so the rig runs around them.
#   scripts/screenshots.sh [FOLDER]     (default: docs/screenshots)
# With KESTROVA_SCREENSHOT_SCALE=1.75 the display is a 1920x1080 laptop
# screen scaled to 175% and every window is fitted to it as the program
# fits it (default folder: docs/screenshots/scaled-175).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_BUILD_DIR:-$ROOT/build}"
SCALE="${KESTROVA_SCREENSHOT_SCALE:-}"
SCREEN="1280x1024x24"
SCALED=()
DEFAULT_FOLDER="$ROOT/docs/screenshots"
if [ -n "$SCALE" ]; then
  SCREEN="1920x1080x24"
  SCALED=(QT_SCALE_FACTOR="$SCALE" KESTROVA_SCREENSHOT_FIT=1)
  DEFAULT_FOLDER="$ROOT/docs/screenshots/scaled-${SCALE/./}"
fi
FOLDER="$(realpath -m "${1:-$DEFAULT_FOLDER}")"
"$ROOT/scripts/setup.sh" "$BUILD"
mkdir -p "$FOLDER"
cd "$BUILD"
KESTROVA_BUILD_DIR="$BUILD" "$ROOT/scripts/rig.sh" \
  xvfb-run -a -s "-screen 0 $SCREEN" \
  env QT_QPA_PLATFORM=xcb KESTROVA_SCREENSHOT_DIR="$FOLDER" "${SCALED[@]}" \
  ctest --output-on-failure -L '^kestrova_screenshots$'
echo "screenshots: $(ls "$FOLDER"/*.png | wc -l) pictures in $FOLDER"
