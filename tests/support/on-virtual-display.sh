#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: starts Xvfb on the
# first free display number (Xvfb picks it and reports it, so parallel runs
# never race for one), points Qt's xcb platform at it, runs the command and
# stops the display again. Exits with the command's status.
#   tests/support/on-virtual-display.sh COMMAND [ARGS...]
set -uo pipefail
folder="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$folder/display" \
  >"$folder/xvfb.log" 2>&1 &
xvfb=$!
stop() {
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$folder"
}
trap stop EXIT
for _ in $(seq 200); do
  grep -qs "^[0-9][0-9]*$" "$folder/display" && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
display="$(tr -d '[:space:]' <"$folder/display" 2>/dev/null)"
if [[ -z "$display" ]]; then
  echo "on-virtual-display: Xvfb did not start" >&2
  cat "$folder/xvfb.log" >&2
  exit 1
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
