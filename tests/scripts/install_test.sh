#!/usr/bin/env bash
# `cmake --install` into a new prefix: the launchers, the programs, the
# files of a new program folder, the desktop entry and its icon; the
# launcher of kestrova-cli works on the user's own program folder (made
# private, with the shipped settings and logos) unless KESTROVA_HOME names
# another; the program's launcher hands a failed preparation to the
# program, whose window says what failed.
#   install_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
BUILD="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail=0
prefix="$work/prefix"
cmake --install "$BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
for path in bin/kestrova bin/kestrova-cli libexec/kestrova/kestrova libexec/kestrova/kestrova-cli \
  libexec/kestrova/prepare-program-folder share/kestrova/DEPLOYMENT.INI share/kestrova/VELTRAN2.BMP \
  share/kestrova/VOSK.BMP share/applications/kestrova.desktop \
  share/icons/hicolor/scalable/apps/kestrova.svg; do
  [[ -e "$prefix/$path" ]] || { echo "FAIL: $path was not installed"; fail=1; }
done
grep -qx 'Exec=kestrova' "$prefix/share/applications/kestrova.desktop" &&
  grep -qx 'Icon=kestrova' "$prefix/share/applications/kestrova.desktop" ||
  { echo "FAIL: the desktop entry does not start kestrova with its icon"; fail=1; }

mkdir -m 700 "$work/home" "$work/runtime"
as_user() { env -u KESTROVA_HOME HOME="$work/home" XDG_DATA_HOME= XDG_RUNTIME_DIR="$work/runtime" "$@"; }
folder="$work/home/.local/share/kestrova"
as_user timeout 120 "$prefix/bin/kestrova-cli" init >"$work/init.log" 2>&1 ||
  { echo "FAIL: kestrova-cli init through the launcher:"; cat "$work/init.log"; fail=1; }
[[ -s "$folder/WEBDAV_NEW.FDB" ]] || { echo "FAIL: no database in $folder"; fail=1; }
cmp -s "$folder/DEPLOYMENT.INI" "$prefix/share/kestrova/DEPLOYMENT.INI" ||
  { echo "FAIL: the program folder did not get the shipped DEPLOYMENT.INI"; fail=1; }
[[ "$(stat -c %a "$folder")" == 700 && "$(stat -c %a "$folder/DEPLOYMENT.INI")" == 600 ]] ||
  { echo "FAIL: the program folder or its DEPLOYMENT.INI is open to others"; fail=1; }
as_user timeout 60 "$prefix/bin/kestrova-cli" config set USER.ACCOUNT 4711 >/dev/null
account="$(as_user timeout 60 "$prefix/bin/kestrova-cli" config get USER.ACCOUNT 2>/dev/null)"
[[ "$account" == 4711 ]] || { echo "FAIL: the user's folder did not keep a setting ('$account')"; fail=1; }

# a site's own folder, named by KESTROVA_HOME, wins; a kept file stays
mkdir -p "$work/site"
echo "; the site's own" >"$work/site/DEPLOYMENT.INI"
as_user env KESTROVA_HOME="$work/site" timeout 120 "$prefix/bin/kestrova-cli" init >/dev/null 2>&1
[[ -s "$work/site/WEBDAV_NEW.FDB" && -s "$work/site/VOSK.BMP" ]] ||
  { echo "FAIL: KESTROVA_HOME was not used"; fail=1; }
[[ "$(cat "$work/site/DEPLOYMENT.INI")" == "; the site's own" ]] ||
  { echo "FAIL: the site's DEPLOYMENT.INI was replaced"; fail=1; }
# A folder that cannot be made: the launcher hands on what failed, and the
# program's window says it (the test typist of tests/program notes the
# notice and closes it); the program then ends without a database.
typist="$BUILD/tests/program/typist/plugins"
if [[ ! -d "$typist" ]]; then
  echo "FAIL: the test typist is not built ($typist)"
  fail=1
else
  touch "$work/not-a-folder"
  home="$work/not-a-folder/kestrova"
  as_user env KESTROVA_HOME="$home" QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$typist" \
    QT_QPA_GENERIC_PLUGINS=kestrovatypist KESTROVA_TYPIST_REPORT="$work/typist.txt" \
    timeout 120 "$prefix/bin/kestrova" >"$work/start.log" 2>&1
  status=$?
  [[ $status == 1 ]] || { echo "FAIL: the program without a folder ended with $status"; fail=1; }
  grep -qF "NoticeDialog: The program folder could not be prepared | Preparing the program folder $home/ for its first use failed:" \
    "$work/typist.txt" && grep -q "Not a directory" "$work/typist.txt" || {
    echo "FAIL: the window did not say why the folder could not be prepared:"
    cat "$work/typist.txt" "$work/start.log"
    fail=1
  }
fi
exit $fail
