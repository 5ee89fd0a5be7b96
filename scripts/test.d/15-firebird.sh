# Test rig: a private Firebird 3 server for the tests of workstations that
# share one database on a server. Debian's server binary runs as an ordinary
# process of the test run, with its own configuration folder, port, security
# database (with a SYSDBA password made for this run) and data folder, the
# only folder whose databases it serves. Exports
#   KESTROVA_FB_SERVER     "127.0.0.1/PORT", the server part of a database spec
#   KESTROVA_FB_DATA       the data folder (databases: $KESTROVA_FB_SERVER:$KESTROVA_FB_DATA/x.fdb)
#   KESTROVA_FB_USER, KESTROVA_FB_PASSWORD   the server's login

firebird_rig_start() {
  local rig="$RIG_DIR/firebird"
  local system="${KESTROVA_FIREBIRD_SYSTEM_DIR:-/usr/lib/x86_64-linux-gnu/firebird/3.0}"
  local server=/usr/sbin/firebird
  if [[ ! -x "$server" ]]; then
    echo "firebird rig: $server is missing (package firebird3.0-server; scripts/setup.sh installs it)" >&2
    return 1
  fi
  rm -rf "$rig"
  mkdir -p "$rig/root" "$rig/data" "$rig/lock"
  chmod 700 "$rig"
  local entry
  for entry in "$system"/*; do
    case "$(basename "$entry")" in
      firebird.conf | databases.conf) ;;
      *) ln -s "$entry" "$rig/root/" ;;
    esac
  done

  local port
  port="$(rig_free_port)"
  local password
  password="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"

  cat >"$rig/root/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
ServerMode = Super
SecurityDatabase = $rig/security3.fdb
DatabaseAccess = Restrict $rig/data
UdfAccess = None
ExternalFileAccess = None
AuthServer = Srp
UserManager = Srp
CONF
  echo "security.db = $rig/security3.fdb" >"$rig/root/databases.conf"

  # the security database with the server's one login, made by the embedded
  # engine under the same configuration
  FIREBIRD="$rig/root" FIREBIRD_LOCK="$rig/lock" isql-fb -q >"$rig/isql.log" 2>&1 <<SQL || {
CREATE DATABASE '$rig/security3.fdb' USER SYSDBA;
CREATE USER SYSDBA PASSWORD '$password' USING PLUGIN Srp;
COMMIT;
SQL
    echo "firebird rig: cannot make the security database" >&2
    cat "$rig/isql.log" >&2
    return 1
  }

  FIREBIRD="$rig/root" FIREBIRD_LOCK="$rig/lock" "$server" >"$rig/server.log" 2>&1 &
  local pid=$!
  # A server told to stop within its first moments may never end: it gets
  # five seconds, then it is killed (its databases are the run's own).
  CLEANUP+=("kill $pid 2>/dev/null; for _ in {1..50}; do kill -0 $pid 2>/dev/null || break; sleep 0.1; done; kill -9 $pid 2>/dev/null; wait $pid 2>/dev/null")
  local i
  for ((i = 0; i < 100; i++)); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
    echo "firebird rig: the server did not start on port $port" >&2
    cat "$rig/server.log" >&2
    return 1
  fi
  export KESTROVA_FB_SERVER="127.0.0.1/$port"
  export KESTROVA_FB_DATA="$rig/data"
  export KESTROVA_FB_USER=SYSDBA
  export KESTROVA_FB_PASSWORD="$password"
  echo "firebird rig: server on 127.0.0.1:$port, databases in $rig/data"
}

firebird_rig_start
