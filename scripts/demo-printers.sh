# Sourced by scripts/demo-start.sh: the demo's printers. A private CUPS
# server with two queues, Demo_Labels and Demo_Reports (the default), whose
# jobs land as files in $DEMO_PRINTED_DIR/Demo_Labels and
# $DEMO_PRINTED_DIR/Demo_Reports: a PDF document as NNNNNN.pdf, raw label
# commands as NNNNNN.txt. The program folder's printer settings point at
# them, and labels are drawn (driver mode G) so that they arrive as PDF too.
# Expects ROOT, BUILD, KESTROVA_HOME, DEMO_DIR and the CLEANUP array;
# exports CUPS_SERVER and sets DEMO_PRINTED_DIR.
DEMO_PRINTED_DIR="$DEMO_DIR/printed"
demo_cups_bin="${KESTROVA_CUPS_SERVER_BIN:-/usr/lib/cups}"
if [[ ! -x "$demo_cups_bin/backend/socket" ]]; then
  echo "run: the CUPS backend $demo_cups_bin/backend/socket is missing; install the package" \
    "cups (scripts/setup.sh installs every package of scripts/packages.txt)" >&2
  exit 1
fi
# shellcheck source=lib/private-cupsd.sh
source "$ROOT/scripts/lib/private-cupsd.sh"
capture_listener_start "$BUILD/demo-printers.log" --typed "$DEMO_PRINTED_DIR" \
  Demo_Labels Demo_Reports || exit 1
# Run as root, cupsd runs its jobs as lp, which cannot reach a folder below
# a private one such as /root: its folder is then made under /tmp.
if [[ $(id -u) -eq 0 ]]; then
  demo_cups_root="$(mktemp -d /tmp/kestrova-demo-cups.XXXXXX)"
  chmod 755 "$demo_cups_root"
  CLEANUP+=("rm -rf '$demo_cups_root'")
else
  demo_cups_root="$BUILD/demo-cups"
  rm -rf "$demo_cups_root"
fi
private_cupsd_start "$demo_cups_root" "$demo_cups_bin" \
  "Demo_Labels=socket://127.0.0.1:${CAPTURE_PORTS[Demo_Labels]}" \
  "Demo_Reports:default=socket://127.0.0.1:${CAPTURE_PORTS[Demo_Reports]}" || exit 1
export CUPS_SERVER="$demo_cups_root/cups.sock"

# the printer settings of the program folder: the demo's queues, drawn
# labels unless the user chose another mode in an earlier run
demo_cli() { KESTROVA_HOME="$KESTROVA_HOME" "$BUILD/bin/kestrova-cli" "$@"; }
demo_cli config set BARCODE.PRINTER Demo_Labels >/dev/null
demo_cli config set REPORT.PRINTER Demo_Reports >/dev/null
[[ -n "$(demo_cli config get BARCODE.DRIVER)" ]] || demo_cli config set BARCODE.DRIVER G >/dev/null
echo "run: labels and reports print as files in $DEMO_PRINTED_DIR (Demo_Labels, Demo_Reports)"
