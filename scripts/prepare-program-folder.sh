#!/usr/bin/env bash
# Prepares a program folder: the deployment settings, the report logos and
# a new local database when they are missing (the database made by
# kestrova-cli init).
# Usage: scripts/prepare-program-folder.sh BUILD_DIR FOLDER
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$1"
FOLDER="$2"
mkdir -p "$FOLDER"
if [[ ! -f "$FOLDER/DEPLOYMENT.INI" ]]; then
  install -m 600 "$ROOT/deploy/DEPLOYMENT.INI" "$FOLDER/DEPLOYMENT.INI"
fi
for logo in VELTRAN2.BMP VOSK.BMP; do
  [[ -f "$FOLDER/$logo" ]] || install -m 644 "$ROOT/deploy/$logo" "$FOLDER/$logo"
done
KESTROVA_HOME="$FOLDER" "$BUILD/bin/kestrova-cli" init
