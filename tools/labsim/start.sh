#!/usr/bin/env bash
# Starts the laboratory simulator with a fresh database, in the foreground.
#   tools/labsim/start.sh [--port N] [--state-dir DIR] [--procedures N] [other kestrova-labsim options]
# Environment: KESTROVA_BUILD (build tree, default ./build), LABSIM_USER
# (default WebDAV) and LABSIM_PASSWORD (needed: the service credentials the
# client's deployment settings hold; there is no built-in password),
# LABSIM_PORT (default 8443).
# Certificates are made on first use in $STATE/certs; the client trusts
# $STATE/certs/ca.crt through its deployment settings.
set -euo pipefail
if [[ -z "${LABSIM_PASSWORD:-}" ]]; then
  echo "start.sh: set LABSIM_PASSWORD to the service password of the client's DEPLOYMENT.INI" >&2
  exit 2
fi
export LABSIM_PASSWORD
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${KESTROVA_BUILD:-$ROOT/build}"
STATE="${LABSIM_STATE_DIR:-$BUILD/labsim}"
PORT="${LABSIM_PORT:-8443}"
args=()
while (($#)); do
  case "$1" in
    --state-dir) STATE="$2"; shift 2 ;;
    --port) PORT="$2"; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
BIN="$BUILD/bin/kestrova-labsim"
if [[ ! -x "$BIN" ]]; then
  cmake --build "$BUILD" --target kestrova-labsim
fi
mkdir -p "$STATE"
"$ROOT/tools/labsim/make_certs.sh" "$STATE/certs"
exec "$BIN" --fresh --database "$STATE/LABORATORY.FDB" --port "$PORT" \
  --port-file "$STATE/port" --cert-dir "$STATE/certs" --user "${LABSIM_USER:-WebDAV}" "${args[@]}"
