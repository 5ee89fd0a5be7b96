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

# A fresh folder for the piece of the rig NAME, in RIG_PART_DIR. Run as
# root, cupsd runs its jobs as lp and tinyproxy runs as nobody; they cannot
# reach a folder below a private one such as /root, where a clone may lie.
# As root the folder is therefore made under /tmp, linked from
# $RIG_DIR/NAME and removed at the end; otherwise it is $RIG_DIR/NAME.
rig_part_dir() {
  rm -rf "${RIG_DIR:?}/$1"
  if [[ $(id -u) -ne 0 ]]; then
    RIG_PART_DIR="$RIG_DIR/$1"
    mkdir -p "$RIG_PART_DIR"
    return
  fi
  RIG_PART_DIR="$(mktemp -d "/tmp/kestrova-rig-$1.XXXXXX")"
  chmod 755 "$RIG_PART_DIR"
  ln -s "$RIG_PART_DIR" "$RIG_DIR/$1"
  CLEANUP+=("rm -rf '$RIG_PART_DIR'")
}
# A loopback port nobody listens on, for the pieces of the rig.
rig_free_port() {
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
  done
  echo "$port"
}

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
