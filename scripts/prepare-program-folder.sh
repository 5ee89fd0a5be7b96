#!/usr/bin/env bash
# Prepares a program folder: the deployment settings and a new local
# database when it is missing (made by kestrova-cli init).
# Usage: scripts/prepare-program-folder.sh BUILD_DIR FOLDER
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$1"
FOLDER="$2"
mkdir -p "$FOLDER"
if [[ ! -f "$FOLDER/DEPLOYMENT.INI" ]]; then
  install -m 600 "$ROOT/deploy/DEPLOYMENT.INI" "$FOLDER/DEPLOYMENT.INI"
fi
KESTROVA_HOME="$FOLDER" "$BUILD/bin/kestrova-cli" init
