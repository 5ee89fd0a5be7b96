# Sourced by scripts/run.sh (and the demo's tests): everything the demo
# needs around the program. Prepares the program folder KESTROVA_HOME,
# starts the laboratory simulator and the demo's printers, and makes the
# import folder; each part prints where the user finds it.
# Expects ROOT, BUILD, KESTROVA_HOME and the CLEANUP array; DEMO_DIR is the
# folder of the demo's import folder and printed files (default demo/).
DEMO_DIR="${DEMO_DIR:-$ROOT/demo}"
mkdir -p "$DEMO_DIR"
DEMO_DIR="$(cd "$DEMO_DIR" && pwd)"
"$ROOT/scripts/prepare-program-folder.sh" "$BUILD" "$KESTROVA_HOME"
# shellcheck source=demo-labsim.sh
source "$ROOT/scripts/demo-labsim.sh"
# shellcheck source=demo-printers.sh
source "$ROOT/scripts/demo-printers.sh"
# shellcheck source=demo-import.sh
source "$ROOT/scripts/demo-import.sh"
echo "run: the program folder is $KESTROVA_HOME"
