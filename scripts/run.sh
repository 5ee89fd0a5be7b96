#!/usr/bin/env bash
# Sets up the machine, builds, prepares the demo program folder (program/)
# with a new embedded database, starts the laboratory simulator on this
# machine and runs the program against it.
# Any arguments are passed to the program (a first argument turns the
# communication log on).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh" "$BUILD"

export KESTROVA_HOME="${KESTROVA_HOME:-$ROOT/program}"
"$ROOT/scripts/prepare-program-folder.sh" "$BUILD" "$KESTROVA_HOME"

CLEANUP=()
cleanup() { for ((i=${#CLEANUP[@]}-1; i>=0; i--)); do eval "${CLEANUP[$i]}" || true; done; }
trap cleanup EXIT
if [[ -x "$ROOT/scripts/demo-labsim.sh" ]]; then
  # starts the simulator and points the program folder's settings at it
  source "$ROOT/scripts/demo-labsim.sh"
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "run: no display found; starting the program on a virtual display (xvfb-run)"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$BUILD/bin/kestrova" "$@"
else
  "$BUILD/bin/kestrova" "$@"
fi
