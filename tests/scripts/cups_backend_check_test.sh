#!/usr/bin/env bash
# The CUPS part of the test rig stops with a clear message when CUPS's
# "socket" backend is missing, before it starts anything.
#   cups_backend_check_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
ROOT="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cups-bin/backend"

out="$(RIG_DIR="$work/rig" KESTROVA_ROOT="$ROOT" KESTROVA_CUPS_SERVER_BIN="$work/cups-bin" \
  bash -c 'CLEANUP=(); set -e; source "$KESTROVA_ROOT/scripts/test.d/10-cups.sh"
           echo "rig started"; for c in "${CLEANUP[@]}"; do eval "$c"; done' 2>&1)"
status=$?
fail=0
if ((status == 0)) || [[ "$out" == *"rig started"* ]]; then
  echo "FAIL: the rig went on without the socket backend (status $status):"
  fail=1
fi
if [[ "$out" != *"$work/cups-bin/backend/socket does not exist"* || "$out" != *"package cups"* ]]; then
  echo "FAIL: the message does not name the missing backend and its package:"
  fail=1
fi
if [[ -e "$work/rig/cups/capture/ports" ]]; then
  echo "FAIL: the capture listener was started before the check"
  fail=1
fi
echo "$out"
exit $fail
