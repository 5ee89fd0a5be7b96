#!/usr/bin/env bash
# Sets up the machine, builds, and runs the demo: a program folder
# (program/) with a new embedded database, the laboratory simulator on this
# machine, printers that write PDF files and an import folder with sample
# orders (both in demo/), then the program against them.
# Any arguments are passed to the program (a first argument turns the
# communication log on).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh" "$BUILD"

export KESTROVA_HOME="${KESTROVA_HOME:-$ROOT/program}"
CLEANUP=()
cleanup() { for ((i=${#CLEANUP[@]}-1; i>=0; i--)); do eval "${CLEANUP[$i]}" || true; done; }
trap cleanup EXIT
# shellcheck source=demo-start.sh
source "$ROOT/scripts/demo-start.sh"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: no display found; starting the program on a virtual display (xvfb-run)"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/bin/kestrova" "$@"
else
  "$BUILD/bin/kestrova" "$@"
fi
