# Laboratory simulator for the network tests: test certificates and a
# template laboratory database, made once per run. Each test starts its own
# simulator on a free port from these (see tests/support/Labsim.h).
LABSIM_RIG="$RIG_DIR/labsim"
mkdir -p "$LABSIM_RIG"
"$KESTROVA_ROOT/tools/labsim/make_certs.sh" "$LABSIM_RIG/certs" --force >/dev/null
rm -f "$LABSIM_RIG/template.fdb"
"$KESTROVA_BUILD/bin/kestrova-labsim" --create-db "$LABSIM_RIG/template.fdb"
export LABSIM_BIN="$KESTROVA_BUILD/bin/kestrova-labsim"
export LABSIM_CERT_DIR="$LABSIM_RIG/certs"
export LABSIM_TEMPLATE_DB="$LABSIM_RIG/template.fdb"
