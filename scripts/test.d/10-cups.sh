# Test rig: a private CUPS server with raw label queues whose device is a
# small capture listener on 127.0.0.1 (a stand-in for network label printers
# on port 9100). Sourced by scripts/test.sh; exports
#   CUPS_SERVER                      the main server (a domain socket)
#   KESTROVA_CUPS_SERVER_NODEFAULT   a second server with no default printer
#   KESTROVA_LABEL_CAPTURE           the folder where each job lands as
#                                    QUEUE/NNNNNN.job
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
  mkdir -p "$capture"

  /usr/bin/python3 "$KESTROVA_ROOT/tools/labelcapture/capture_listener.py" "$capture" \
    LABELS Thermal_Labels_2 Office_Laser >"$rig/listener.log" 2>&1 &
  local listener=$!
  CLEANUP+=("kill $listener 2>/dev/null")
  local i
  for ((i = 0; i < 100; i++)); do
    [[ -s "$capture/ports" ]] && break
    sleep 0.05
  done
  if [[ ! -s "$capture/ports" ]]; then
    echo "cups rig: the capture listener did not start" >&2
    cat "$rig/listener.log" >&2
    return 1
  fi
  declare -A port
  local name p
  while read -r name p; do port[$name]=$p; done <"$capture/ports"

  # one server: NAME, then "QUEUE[:default]" entries
  cups_rig_server() {
    local server="$1"
    shift
    local root="$rig/$server"
    mkdir -p "$root/etc/ppd" "$root/spool/tmp" "$root/cache" "$root/state" "$root/log"
    # cupsd refuses to run jobs as root: as root it runs them as lp; started
    # by an ordinary user it keeps that user.
    local user=lp group=lp system=root
    if [[ $(id -u) -eq 0 ]]; then
      chown -R root:lp "$root"
    else
      user=$(id -un) group=$(id -gn) system=$(id -gn)
    fi
    chmod 0755 "$root" "$root/etc" "$root/cache" "$root/state" "$root/log"
    chmod 0710 "$root/spool"
    chmod 1770 "$root/spool/tmp"
    cat >"$root/etc/cups-files.conf" <<CONF
User $user
Group $group
SystemGroup $system
ServerRoot $root/etc
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
ServerBin $server_bin
DataDir /usr/share/cups
DocumentRoot /usr/share/cups/doc-root
AccessLog $root/log/access_log
ErrorLog $root/log/error_log
PageLog $root/log/page_log
FileDevice No
Printcap $root/etc/printcap
CONF
    cat >"$root/etc/cupsd.conf" <<CONF
LogLevel warn
Listen $root/cups.sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultShared No
PreserveJobHistory Yes
MaxJobs 1000
PreserveJobFiles No
JobRetryInterval 1
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    local entry queue info accepting device
    : >"$root/etc/printers.conf"
    for entry in "$@"; do
      queue="${entry%%:*}"
      info="${queue//_/ }"
      accepting=Yes
      [[ "$entry" == *:rejecting ]] && accepting=No
      device="socket://127.0.0.1:${port[$queue]:-${port[Office_Laser]}}"
      if [[ "$entry" == *:default ]]; then
        echo "<DefaultPrinter $queue>" >>"$root/etc/printers.conf"
      else
        echo "<Printer $queue>" >>"$root/etc/printers.conf"
      fi
      cat >>"$root/etc/printers.conf" <<CONF
Info $info
DeviceURI $device
State Idle
Type 4
Accepting $accepting
Shared No
ErrorPolicy abort-job
</Printer>
CONF
    done
    chmod 0600 "$root/etc/printers.conf"
    /usr/sbin/cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" \
      >"$root/log/cupsd.out" 2>&1 &
    local pid=$!
    # cupsd writes its state while it stops: wait for it before its folder goes
    CLEANUP+=("kill $pid 2>/dev/null; for _ in {1..50}; do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; wait $pid 2>/dev/null")
    for ((i = 0; i < 200; i++)); do
      if [[ -S "$root/cups.sock" ]] && lpstat -h "$root/cups.sock" -r >/dev/null 2>&1; then
        return 0
      fi
      if ! kill -0 "$pid" 2>/dev/null; then break; fi
      sleep 0.05
    done
    echo "cups rig: cupsd ($server) did not start" >&2
    cat "$root/log/cupsd.out" "$root/log/error_log" >&2 2>/dev/null
    return 1
  }

  cups_rig_server main LABELS Thermal_Labels_2 Office_Laser:default
  cups_rig_server nodefault Office_Laser Thermal_Labels_2 Closed_Queue:rejecting

  export CUPS_SERVER="$rig/main/cups.sock"
  export KESTROVA_CUPS_SERVER_NODEFAULT="$rig/nodefault/cups.sock"
  export KESTROVA_LABEL_CAPTURE="$capture"
  echo "cups rig: $(lpstat -h "$CUPS_SERVER" -a | wc -l) queues on $CUPS_SERVER, capture in $capture"
}

cups_rig_start
