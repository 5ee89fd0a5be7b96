#!/bin/sh
# Prepares a program folder for its first use: the deployment settings
# (DEPLOYMENT.INI, readable only by its owner, since the site writes the
# logins into it), the report logos, and unless told otherwise a new local
# database made by kestrova-cli init. Files already there are kept.
# Used by the installed launcher and by the demo (scripts/run.sh).
#   prepare-program-folder.sh FILES_DIR KESTROVA_CLI FOLDER [--no-database]
# FILES_DIR holds the shipped DEPLOYMENT.INI, VELTRAN2.BMP and VOSK.BMP.
set -eu
files="$1"
cli="$2"
folder="$3"
# Another user's folder is not touched: kestrova-cli (init, for the
# program) refuses it, saying why and what to do instead.
if [ -d "$folder" ] && [ ! -O "$folder" ]; then
  [ "${4:-}" = "--no-database" ] && exit 0
  KESTROVA_HOME="$folder" exec "$cli" init --local-only
fi
# the folder holds patient data: nobody else may read it
(umask 077 && mkdir -p "$folder")
[ -f "$folder/DEPLOYMENT.INI" ] || install -m 600 "$files/DEPLOYMENT.INI" "$folder/DEPLOYMENT.INI"
for logo in VELTRAN2.BMP VOSK.BMP; do
  [ -f "$folder/$logo" ] || install -m 644 "$files/$logo" "$folder/$logo"
done
[ "${4:-}" = "--no-database" ] && exit 0
# kestrova-cli init makes the local file when it is missing; a database on a
# server that SERVER.TXT names is only looked for (one that does not open is
# an error that names it: a mistyped SERVER.TXT never makes a second one)
[ -f "$folder/WEBDAV_NEW.FDB" ] || KESTROVA_HOME="$folder" "$cli" init --local-only
