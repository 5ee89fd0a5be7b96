# A private tinyproxy with Basic authentication on a free loopback port,
# for the tests that send the web-service calls through a proxy.
rig_part_dir proxy
PROXY_RIG="$RIG_PART_DIR"
PROXY_PORT="$(rig_free_port)"
PROXY_USER="proxyuser"
PROXY_PASS="$(head -c 12 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
: > "$PROXY_RIG/tinyproxy.log"
chmod 666 "$PROXY_RIG/tinyproxy.log"
cat > "$PROXY_RIG/tinyproxy.conf" <<CONF
User nobody
Group nogroup
Port $PROXY_PORT
Listen 127.0.0.1
Timeout 60
LogFile "$PROXY_RIG/tinyproxy.log"
LogLevel Connect
MaxClients 20
Allow 127.0.0.1
BasicAuth $PROXY_USER $PROXY_PASS
DisableViaHeader Yes
CONF
tinyproxy -d -c "$PROXY_RIG/tinyproxy.conf" >"$PROXY_RIG/stdout.log" 2>&1 &
PROXY_PID=$!
CLEANUP+=("kill $PROXY_PID")
# tinyproxy listens before it has read its configuration (it logs
# "Reloading config file finished" when done); a call in between is dropped.
for _ in $(seq 100); do
  grep -q "config file finished" "$PROXY_RIG/tinyproxy.log" 2>/dev/null &&
    (exec 3<>"/dev/tcp/127.0.0.1/$PROXY_PORT") 2>/dev/null && break
  sleep 0.1
done
export PROXY_HOST=127.0.0.1 PROXY_PORT PROXY_USER PROXY_PASS
export PROXY_LOG="$PROXY_RIG/tinyproxy.log"
