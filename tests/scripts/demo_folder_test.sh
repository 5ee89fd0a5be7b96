#!/usr/bin/env bash
# The demo's folders, prepared as scripts/run.sh prepares them but without
# the window: the sample orders of its import folder import cleanly with
# kestrova-cli import (after the catalogue came from the simulator), and a
# label and a report printed through the demo's queues arrive as PDF files
# in its printed folder, a label with its specimen barcode.
#   demo_folder_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
ROOT="$1"
BUILD="$2"
work="$(mktemp -d)"
CLEANUP=()
cleanup() { for ((i=${#CLEANUP[@]}-1; i>=0; i--)); do eval "${CLEANUP[$i]}" || true; done; rm -rf "$work"; }
trap cleanup EXIT
fail=0
export KESTROVA_HOME="$work/program" XDG_RUNTIME_DIR="$work/runtime" DEMO_DIR="$work/demo"
mkdir -m 700 "$XDG_RUNTIME_DIR"
LABSIM_STATE="$work/labsim"
# shellcheck source=/dev/null
source "$ROOT/scripts/demo-start.sh" >"$work/start.log" 2>&1 || { cat "$work/start.log"; exit 1; }
cli() { timeout 120 "$BUILD/bin/kestrova-cli" "$@"; }

for said in "drop order files into $DEMO_IMPORT_DIR" "print as files in $DEMO_PRINTED_DIR"; do
  grep -qF "$said" "$work/start.log" || { echo "FAIL: the start does not say: $said"; fail=1; }
done
samples=$(ls "$DEMO_IMPORT_DIR" | wc -l)
((samples == 2)) || { echo "FAIL: the import folder holds $samples files, not the 2 samples"; fail=1; }

cli sync >"$work/sync.log" 2>&1 || { echo "FAIL: kestrova-cli sync:"; cat "$work/sync.log"; fail=1; }
log="$(cli import --auto-print 2>&1)"
status=$?
echo "$log"
((status == 0)) || { echo "FAIL: kestrova-cli import exited $status"; fail=1; }
for name in "JOHN M DOE" "MARIA GARCIA"; do
  grep -qx "Patient imported : $name" <<<"$log" || { echo "FAIL: $name was not imported"; fail=1; }
done
if grep -Eiq 'reject|invalid|error|not found' <<<"$log"; then
  echo "FAIL: the import of the samples reported a problem"
  fail=1
fi
left=$(ls "$DEMO_IMPORT_DIR" | wc -l)
((left == 0)) || { echo "FAIL: $left sample files stayed in the import folder"; fail=1; }

# the automatic labels of the two patients, and the preliminary order list
cli report order-list --print >"$work/report.log" 2>&1 ||
  { echo "FAIL: the order list did not print:"; cat "$work/report.log"; fail=1; }
wait_for_pdf() {
  local folder="$DEMO_PRINTED_DIR/$1" i
  for ((i = 0; i < 200; i++)); do
    compgen -G "$folder/*.pdf" >/dev/null && return 0
    sleep 0.1
  done
  echo "FAIL: no PDF file arrived in $folder ($(ls "$folder" 2>/dev/null | tr '\n' ' '))"
  return 1
}
wait_for_pdf Demo_Labels || fail=1
wait_for_pdf Demo_Reports || fail=1
for pdf in "$DEMO_PRINTED_DIR"/Demo_Labels/*.pdf "$DEMO_PRINTED_DIR"/Demo_Reports/*.pdf; do
  [[ -e "$pdf" ]] || continue
  pdfinfo "$pdf" >/dev/null 2>&1 || { echo "FAIL: $pdf is no readable PDF"; fail=1; }
done
label="$(ls "$DEMO_PRINTED_DIR"/Demo_Labels/*.pdf 2>/dev/null | head -1)"
if [[ -n "$label" ]]; then
  text="$(pdftotext "$label" - 2>/dev/null)"
  grep -Eq 'DOE|GARCIA' <<<"$text" || { echo "FAIL: the label names no patient: $text"; fail=1; }
  echo "$text" | head -8
  codes="$(/usr/bin/python3 "$ROOT/tools/labelcapture/decode_barcodes.py" "$label" 2>&1)"
  grep -q . <<<"$codes" || { echo "FAIL: no barcode could be read on $label"; fail=1; }
  echo "label barcodes: $codes"
fi
report="$(ls "$DEMO_PRINTED_DIR"/Demo_Reports/*.pdf 2>/dev/null | head -1)"
if [[ -n "$report" ]]; then
  text="$(pdftotext "$report" - 2>/dev/null)"
  # the patients with the catalogue's names of the procedures they came with
  for said in GARCIA DOE "CBC with Differential" "Glucose, Fasting" "Lipid Panel" "Hemoglobin A1c"; do
    grep -qF "$said" <<<"$text" || { echo "FAIL: the order list does not show $said"; fail=1; }
  done
fi
exit $fail
