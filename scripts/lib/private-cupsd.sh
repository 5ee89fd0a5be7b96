# A private CUPS server: its own configuration, spool and socket below one
# folder, raw queues only (a job reaches its device unchanged), nothing
# shared or browsed. Used by the test rig (scripts/test.d/10-cups.sh) and
# the demo (scripts/demo-printers.sh). Sourced; needs the CLEANUP array of
# the calling script, which stops the server at its end.
#
#   private_cupsd_start ROOT SERVER_BIN ENTRY...
# ROOT is the server's folder (the socket is ROOT/cups.sock), SERVER_BIN
# CUPS's program folder (/usr/lib/cups). Each ENTRY is
# "QUEUE[:default|:rejecting]=DEVICE_URI"; a queue marked default is the
# server's default printer, one marked rejecting refuses every job.
# Returns once the server answers, non-zero with its log when it did not
# start.
PRIVATE_CUPSD_TOOLS="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools" && pwd)"

private_cupsd_start() {
  local root="$1" server_bin="$2"
  shift 2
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
  local entry name queue info accepting device
  : >"$root/etc/printers.conf"
  for entry in "$@"; do
    name="${entry%%=*}"
    device="${entry#*=}"
    queue="${name%%:*}"
    info="${queue//_/ }"
    accepting=Yes
    [[ "$name" == *:rejecting ]] && accepting=No
    if [[ "$name" == *:default ]]; then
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
  local pid=$! i
  # stopped and waited for, so that its folder can be removed after it
  CLEANUP+=("kill $pid 2>/dev/null; wait $pid 2>/dev/null")
  for ((i = 0; i < 200; i++)); do
    if [[ -S "$root/cups.sock" ]] && lpstat -h "$root/cups.sock" -r >/dev/null 2>&1; then
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  echo "cupsd in $root did not start:" >&2
  cat "$root/log/cupsd.out" "$root/log/error_log" >&2 2>/dev/null
  return 1
}

# Starts tools/labelcapture/capture_listener.py on CAPTURE_DIR for the
# queues NAME... (extra listener options before CAPTURE_DIR) and fills the
# associative array CAPTURE_PORTS (queue name -> port) once it listens.
#   capture_listener_start LOG [OPTIONS...] CAPTURE_DIR NAME...
capture_listener_start() {
  local log="$1"
  shift
  local capture
  for capture in "$@"; do [[ "$capture" == --* ]] || break; done
  mkdir -p "$capture"
  rm -f "$capture/ports"
  /usr/bin/python3 "$PRIVATE_CUPSD_TOOLS/labelcapture/capture_listener.py" "$@" >"$log" 2>&1 &
  local listener=$! i
  CLEANUP+=("kill $listener 2>/dev/null")
  for ((i = 0; i < 100; i++)); do
    [[ -s "$capture/ports" ]] && break
    sleep 0.05
  done
  if [[ ! -s "$capture/ports" ]]; then
    echo "the capture listener did not start:" >&2
    cat "$log" >&2
    return 1
  fi
  declare -gA CAPTURE_PORTS=()
  local name p
  while read -r name p; do CAPTURE_PORTS[$name]=$p; done <"$capture/ports"
}
