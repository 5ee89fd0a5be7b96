#!/usr/bin/env bash
# Sourced by scripts/run.sh: starts the laboratory simulator on this machine
# with a fresh database and points the demo program folder at it (server
# addresses, its certificate authority, the demo account's login, a
# workstation number).
# Expects KESTROVA_HOME, BUILD, ROOT and the CLEANUP array of run.sh.
LABSIM_STATE="${LABSIM_STATE:-$BUILD/labsim}"
rm -f "$LABSIM_STATE/port"
# the service login of this demo run: made here, given to the simulator and
# written to the demo's deployment values below
LABSIM_USER=WebDAV
LABSIM_PASSWORD="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
LABSIM_USER="$LABSIM_USER" LABSIM_PASSWORD="$LABSIM_PASSWORD" \
  KESTROVA_BUILD="$BUILD" "$ROOT/tools/labsim/start.sh" --state-dir "$LABSIM_STATE" --port 0 \
  >"$BUILD/labsim.log" 2>&1 &
LABSIM_PID=$!
CLEANUP+=("kill $LABSIM_PID 2>/dev/null")
for ((i = 0; i < 300; i++)); do
  [[ -s "$LABSIM_STATE/port" ]] && break
  if ! kill -0 "$LABSIM_PID" 2>/dev/null; then
    echo "run: the laboratory simulator did not start:" >&2
    cat "$BUILD/labsim.log" >&2
    exit 1
  fi
  sleep 0.1
done
LABSIM_URL="https://127.0.0.1:$(cat "$LABSIM_STATE/port")"
echo "run: laboratory simulator at $LABSIM_URL"

# deployment values of the demo: every laboratory address is the simulator
ini="$KESTROVA_HOME/DEPLOYMENT.INI"
sed -i -E \
  -e "s#^ReportsServer=.*#ReportsServer=$LABSIM_URL#" \
  -e "s#^RepositoryServer=.*#RepositoryServer=$LABSIM_URL#" \
  -e "s#^MakerSite=.*#MakerSite=$LABSIM_URL/#" \
  -e "s#^LabDatabase=.*#LabDatabase=127.0.0.1:VELTRAN#" \
  -e "s#^CaFile=.*#CaFile=$LABSIM_STATE/certs/ca.crt#" "$ini"
# the service login of the [WebService] section, and a workstation number
# when the folder has none (the demo is workstation 1 of its account)
# the password reaches awk in its environment, not on its command line
DEMO_USER="$LABSIM_USER" DEMO_PASS="$LABSIM_PASSWORD" awk '
  /^\[/ { section = $0 }
  section == "[WebService]" && /^User=/ { $0 = "User=" ENVIRON["DEMO_USER"] }
  section == "[WebService]" && /^Password=/ { $0 = "Password=" ENVIRON["DEMO_PASS"] }
  section == "[Workstation]" && /^Number=[[:space:]]*$/ { $0 = "Number=1" }
  { print }' "$ini" >"$ini.new" && chmod 600 "$ini.new" && mv "$ini.new" "$ini"

# the demo account, as the laboratory installs a workstation for it
cli() { KESTROVA_HOME="$KESTROVA_HOME" "$BUILD/bin/kestrova-cli" "$@"; }
[[ -n "$(cli config get USER.ACCOUNT)" ]] || {
  cli config set USER.ACCOUNT 1234
  cli config set USER.NAME "Riverside Family Clinic"
  cli config set USER.REMOTE_USER DEMO
  # a secret goes in on standard input, never on a command line
  printf '%s\n' DEMO2026 | cli config set-secret USER.REMOTE_PASS
}
echo "run: log in as DEMO with the password DEMO2026"
