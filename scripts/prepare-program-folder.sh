#!/usr/bin/env bash
# Prepares a program folder of this tree: the deployment settings, the
# report logos and a new local database when they are missing, as the
# installed program prepares its folder (packaging/prepare-program-folder.sh).
# Usage: scripts/prepare-program-folder.sh BUILD_DIR FOLDER
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
exec "$ROOT/packaging/prepare-program-folder.sh" "$ROOT/deploy" "$1/bin/kestrova-cli" "$2"
