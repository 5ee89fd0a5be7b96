# Test rig: a private CUPS server with raw label queues whose device is a
# small capture listener on 127.0.0.1 (a stand-in for network label printers
# on port 9100). Sourced by scripts/test.sh; exports
#   CUPS_SERVER                      the main server (a domain socket)
#   KESTROVA_CUPS_SERVER_NODEFAULT   a second server with no default printer
#   KESTROVA_LABEL_CAPTURE           the folder where each job lands as
#                                    QUEUE/NNNNNN.job
#   KESTROVA_CUPS_SERVER_CAMPAIGN    a third server for the crash campaigns,
#                                    whose programs print while they run:
#                                    the same queue names, delivered to a
#                                    capture nobody waits on, so their jobs
#                                    never mix with a test's own
# Main server queues: LABELS, Thermal_Labels_2, Office_Laser (the default).
# Second server: Office_Laser, Thermal_Labels_2, Closed_Queue (which refuses
# every job), no default.
# KESTROVA_CUPS_SERVER_BIN names CUPS's program folder (default
# /usr/lib/cups); the queues need its backend "socket" (package cups), and
# the rig stops when it is missing rather than let every label job fail.

cups_rig_start() {
  local server_bin="${KESTROVA_CUPS_SERVER_BIN:-/usr/lib/cups}"
  if [[ ! -x "$server_bin/backend/socket" ]]; then
    echo "cups rig: the CUPS backend $server_bin/backend/socket does not exist, so no label" \
      "job could reach a printer. Install the package cups (scripts/setup.sh installs every" \
      "package of scripts/packages.txt)." >&2
    return 1
  fi
  rig_part_dir cups
  local rig="$RIG_PART_DIR"
  local capture="$rig/capture"
  # shellcheck source=../lib/private-cupsd.sh
  source "$KESTROVA_ROOT/scripts/lib/private-cupsd.sh"
  capture_listener_start "$rig/listener.log" "$capture" LABELS Thermal_Labels_2 Office_Laser Campaign ||
    return 1
  # every queue without a listener of its own prints to Office_Laser's
  cups_rig_device() { echo "socket://127.0.0.1:${CAPTURE_PORTS[$1]:-${CAPTURE_PORTS[Office_Laser]}}"; }
  private_cupsd_start "$rig/main" "$server_bin" "LABELS=$(cups_rig_device LABELS)" \
    "Thermal_Labels_2=$(cups_rig_device Thermal_Labels_2)" "Office_Laser:default=$(cups_rig_device Office_Laser)" ||
    return 1
  private_cupsd_start "$rig/nodefault" "$server_bin" "Office_Laser=$(cups_rig_device Office_Laser)" \
    "Thermal_Labels_2=$(cups_rig_device Thermal_Labels_2)" "Closed_Queue:rejecting=$(cups_rig_device Closed_Queue)" ||
    return 1
  private_cupsd_start "$rig/campaign" "$server_bin" "LABELS=$(cups_rig_device Campaign)" \
    "Thermal_Labels_2=$(cups_rig_device Campaign)" "Office_Laser:default=$(cups_rig_device Campaign)" ||
    return 1

  export CUPS_SERVER="$rig/main/cups.sock"
  export KESTROVA_CUPS_SERVER_NODEFAULT="$rig/nodefault/cups.sock"
  export KESTROVA_CUPS_SERVER_CAMPAIGN="$rig/campaign/cups.sock"
  export KESTROVA_LABEL_CAPTURE="$capture"
  echo "cups rig: $(lpstat -h "$CUPS_SERVER" -a | wc -l) queues on $CUPS_SERVER, capture in $capture"
}

cups_rig_start
