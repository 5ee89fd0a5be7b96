#!/usr/bin/env bash
# The shipped deployment template and the simulator's start script hold no
# password; the demo makes its own service login, gives it to the simulator
# and writes it to the demo's DEPLOYMENT.INI, and the two then agree; the
# demo gives its workstation a number.
#   demo_settings_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
ROOT="$1"
BUILD="$2"
fail=0

if grep -nE '^Password=.+' "$ROOT/deploy/DEPLOYMENT.INI"; then
  echo "FAIL: the shipped DEPLOYMENT.INI holds a password"
  fail=1
fi
state="$(mktemp -d)"
LABSIM_PASSWORD= KESTROVA_BUILD="$BUILD" timeout 20 "$ROOT/tools/labsim/start.sh" \
  --state-dir "$state" --port 0 >"$state/out" 2>&1
status=$?
if ((status != 2)) || ! grep -q LABSIM_PASSWORD "$state/out"; then
  echo "FAIL: the simulator's start script did not refuse to run without a password ($status)"
  fail=1
fi
rm -rf "$state"

work="$(mktemp -d)"
CLEANUP=()
cleanup() { for ((i=${#CLEANUP[@]}-1; i>=0; i--)); do eval "${CLEANUP[$i]}" || true; done; rm -rf "$work"; }
trap cleanup EXIT
export KESTROVA_HOME="$work/program"
"$ROOT/scripts/prepare-program-folder.sh" "$BUILD" "$KESTROVA_HOME" >/dev/null || exit 1
LABSIM_STATE="$work/labsim"
# shellcheck source=/dev/null
source "$ROOT/scripts/demo-labsim.sh" >/dev/null || exit 1

password="$(awk '/^\[/ { s = $0 } s == "[WebService]" && /^Password=/ { sub(/^Password=/, ""); print }' \
  "$KESTROVA_HOME/DEPLOYMENT.INI")"
if [[ ${#password} -lt 16 ]]; then
  echo "FAIL: the demo wrote no service password of its own ('$password')"
  fail=1
fi
number="$(awk '/^\[/ { s = $0 } s == "[Workstation]" && /^Number=/ { sub(/^Number=/, ""); print }' \
  "$KESTROVA_HOME/DEPLOYMENT.INI")"
if [[ ! "$number" =~ ^[0-9]+$ ]]; then
  echo "FAIL: the demo set no workstation number ('$number')"
  fail=1
fi
if ! out="$(timeout 60 "$BUILD/bin/kestrova-cli" query "SELECT COUNT(*) AS N FROM RDB\$DATABASE" 2>&1)"; then
  echo "FAIL: the simulator refused the demo's own login:"
  echo "$out"
  fail=1
fi
exit $fail
