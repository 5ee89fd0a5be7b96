#!/usr/bin/env bash
# Makes the simulator's test certificates in OUT_DIR (default: the build
# tree's labsim-certs): a test authority (ca.crt), a server certificate for
# 127.0.0.1 and localhost (server.crt/.key), one whose validity ended long
# ago (expired.crt/.key), one for another host (wronghost.crt/.key) and one
# for the loopback address 127.0.0.2 (elsewhere.crt/.key: a second server
# with a valid certificate that a client's site does not name).
# The keys are made here, for tests and the demo only; nothing of real use
# is ever signed by this authority. Existing files are kept unless --force.
set -euo pipefail
OUT="${1:-$(cd "$(dirname "$0")/../.." && pwd)/build/labsim-certs}"
[[ "${2:-}" == "--force" ]] && rm -rf "$OUT"
if [[ -s "$OUT/server.crt" && -s "$OUT/expired.crt" && -s "$OUT/wronghost.crt" &&
      -s "$OUT/elsewhere.crt" ]]; then
  exit 0
fi
mkdir -p "$OUT"
cd "$OUT"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
  -subj "/O=Kestrova Test Laboratory/CN=Kestrova Test Laboratory CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout ca.key -out ca.crt 2>/dev/null

mkdir -p "$WORK/newcerts"
: > "$WORK/index.txt"
echo 1000 > "$WORK/serial"
cat > "$WORK/ca.cnf" <<CNF
[ ca ]
default_ca = test_ca
[ test_ca ]
dir = $WORK
database = \$dir/index.txt
new_certs_dir = \$dir/newcerts
serial = \$dir/serial
certificate = $OUT/ca.crt
private_key = $OUT/ca.key
default_md = sha256
policy = any
unique_subject = no
copy_extensions = none
[ any ]
organizationName = optional
commonName = supplied
[ server_ext ]
basicConstraints = CA:FALSE
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = \${ENV::SAN}
CNF

issue() { # name, common name, SAN, start, end
  openssl req -newkey rsa:2048 -nodes -subj "/O=Kestrova Test Laboratory/CN=$2" \
    -keyout "$1.key" -out "$WORK/$1.csr" 2>/dev/null
  SAN="$3" openssl ca -batch -config "$WORK/ca.cnf" -extensions server_ext \
    -startdate "$4" -enddate "$5" -in "$WORK/$1.csr" -out "$1.crt" -notext 2>/dev/null
}
start="$(date -u -d '-1 day' +%Y%m%d%H%M%SZ)"
end="$(date -u -d '+825 days' +%Y%m%d%H%M%SZ)"
issue server 127.0.0.1 "IP:127.0.0.1,DNS:localhost" "$start" "$end"
issue expired 127.0.0.1 "IP:127.0.0.1,DNS:localhost" 20200101000000Z 20210101000000Z
issue wronghost lab.invalid "DNS:lab.invalid" "$start" "$end"
issue elsewhere 127.0.0.2 "IP:127.0.0.2" "$start" "$end"
chmod 600 ./*.key
echo "labsim certificates in $OUT"
