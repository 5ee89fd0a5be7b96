# Sourced by scripts/demo-start.sh: the demo's import folder, where the user
# drops order files, set as the program's IMPORT.DIR. When it is new it
# gets the sample orders of scripts/demo-orders (an HL7 message and a
# comma-separated order), dated a minute back so that the first import
# takes them at once.
# Expects ROOT, BUILD, KESTROVA_HOME and DEMO_DIR; sets DEMO_IMPORT_DIR.
DEMO_IMPORT_DIR="$DEMO_DIR/drop-orders/"
if [[ ! -d "$DEMO_IMPORT_DIR" ]]; then
  mkdir -p "$DEMO_IMPORT_DIR"
  cp "$ROOT"/scripts/demo-orders/* "$DEMO_IMPORT_DIR"
  touch -d '1 minute ago' "$DEMO_IMPORT_DIR"/*
fi
KESTROVA_HOME="$KESTROVA_HOME" "$BUILD/bin/kestrova-cli" config set IMPORT.DIR "$DEMO_IMPORT_DIR" >/dev/null
echo "run: drop order files into $DEMO_IMPORT_DIR (External Orders, Import External Orders)"
