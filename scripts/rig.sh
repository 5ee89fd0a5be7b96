#!/usr/bin/env bash
# The test rig: each scripts/test.d/*.sh, in name order, starts one piece (a
# CUPS server whose queues capture their jobs, the laboratory simulator's
# certificates and database, a proxy), exports what the tests need to find
# it and appends its clean-up to the CLEANUP array.
#
# Sourced (scripts/test.sh does) it starts the rig for the calling script,
# which stops it when it exits. Run with a command, it starts the rig on the
# built tree, runs the command in it and stops the rig again:
#   scripts/rig.sh build/bench/bench_labels
# The tree is KESTROVA_BUILD_DIR (default build/), built beforehand.

rig_start() {
  export RIG_DIR="$KESTROVA_BUILD/rig"
  mkdir -p "$RIG_DIR"
  CLEANUP=()
  trap rig_stop EXIT
  local part
  for part in "$KESTROVA_ROOT"/scripts/test.d/*.sh; do
    [[ -e "$part" ]] || continue
    echo "test rig: $(basename "$part")"
    # shellcheck source=/dev/null
    source "$part"
  done
}

rig_stop() {
  local i
  for ((i = ${#CLEANUP[@]} - 1; i >= 0; i--)); do eval "${CLEANUP[$i]}" || true; done
}

if [[ "${BASH_SOURCE[0]}" == "$0" ]]; then
  set -euo pipefail
  (($#)) || { echo "usage: scripts/rig.sh COMMAND [ARGUMENTS...]" >&2; exit 2; }
  KESTROVA_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
  KESTROVA_BUILD="${KESTROVA_BUILD_DIR:-$KESTROVA_ROOT/build}"
  export KESTROVA_ROOT KESTROVA_BUILD
  rig_start
  "$@"
else
  rig_start
fi
