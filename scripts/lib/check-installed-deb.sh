#!/bin/bash
# Run by scripts/prove-deb.sh inside a clean Debian 12 chroot, as root:
# installs /root/kestrova.deb with apt (without recommended packages), then
# as the new user "clinic" checks kestrova-cli and starts the program on a
# virtual display for a few seconds. Leaves /root/screen.png.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
fail() { echo "check: FAIL: $*"; exit 1; }

apt-get update -qq
start=$(date +%s)
apt-get install -y -qq --no-install-recommends /root/kestrova.deb >/root/apt.log 2>&1 ||
  { tail -30 /root/apt.log; fail "apt could not install the package"; }
echo "check: installed $(dpkg-query -W -f='${Package} ${Version}' kestrova) with" \
  "$(grep -c '^Setting up' /root/apt.log) packages in $(($(date +%s) - start)) s"
# the proof's own tools: a virtual display, a window list, a screen picture
apt-get install -y -qq --no-install-recommends xvfb xauth x11-utils x11-apps netpbm \
  >/root/apt-tools.log 2>&1 || { tail -30 /root/apt-tools.log; fail "the proof's tools"; }

for path in /usr/bin/kestrova /usr/bin/kestrova-cli /usr/libexec/kestrova/kestrova \
  /usr/share/applications/kestrova.desktop /usr/share/icons/hicolor/scalable/apps/kestrova.svg \
  /usr/share/kestrova/DEPLOYMENT.INI; do
  [[ -e "$path" ]] || fail "$path is missing"
done

useradd -m clinic
as_clinic() { runuser -u clinic -- env HOME=/home/clinic "$@"; }
help="$(as_clinic kestrova-cli --help)" || fail "kestrova-cli --help"
echo "$help" | head -5 | sed 's/^/check: kestrova-cli --help: /'
grep -q 'import' <<<"$help" || fail "kestrova-cli --help lists no import command"

# The program on a virtual display, for 10 s: the windows are listed, the
# screen is photographed (/tmp/NAME.png, /tmp/NAME.windows) and the program
# is ended as the session would end it (killed, and said so, when it does
# not end within 10 s).
cat >/tmp/on-display.sh <<'SCRIPT'
name="$1"
kestrova >"/tmp/$name.out" 2>&1 &
pid=$!
sleep 10
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"; echo "the program ended by itself with status $?"; exit 1
fi
xwininfo -root -tree >"/tmp/$name.windows"
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"/tmp/$name.png"
kill -TERM "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "check: $name: the program did not end within 10 s of SIGTERM; killed"
  kill -KILL "$pid"
fi
wait "$pid" 2>/dev/null
exit 0
SCRIPT
chmod 755 /tmp/on-display.sh
on_display() {
  as_clinic xvfb-run -a -s "-screen 0 1024x768x24" /bin/bash /tmp/on-display.sh "$1" ||
    { cat "/tmp/$1.out"; fail "$1: the program did not keep running"; }
  grep -E '"[^"]+"' "/tmp/$1.windows" | grep -Ev 'has no name|Qt Selection Owner| 1x1\+' |
    sed "s/^ */check: $1: window: /" | head -10
  echo "check: $1: the program's output: $(tr '\n' ' ' <"/tmp/$1.out" | cut -c1-300)"
}

# First start: the launcher prepares the folder; the program opens the new
# database and tells that the site's settings are still missing.
on_display first-start
folder=/home/clinic/.local/share/kestrova
for file in DEPLOYMENT.INI VELTRAN2.BMP VOSK.BMP WEBDAV_NEW.FDB; do
  [[ -s "$folder/$file" ]] || fail "the launcher did not prepare $folder/$file"
done
[[ "$(stat -c %a "$folder/DEPLOYMENT.INI")" == 600 ]] || fail "DEPLOYMENT.INI is readable by others"
echo "check: program folder $folder: $(ls "$folder" | tr '\n' ' ')"
grep -q '"Velmora"' /tmp/first-start.windows || fail "the first start showed no notice"
cp /tmp/first-start.png /root/screen.png

# With the site's settings in place: the main window and the login.
sed -i -e 's/^Number=$/Number=7/' -e '/^\[WebService\]/,/^\[/ s/^Password=$/Password=site-secret/' \
  "$folder/DEPLOYMENT.INI"
on_display configured
grep -q '"VeltranSystems Kestrova"' /tmp/configured.windows || fail "no main window"
grep -Eq '"Kestrova": \("kestrova" "Kestrova"\)' /tmp/configured.windows || fail "no login window"
cp /tmp/configured.png /root/screen-configured.png
echo "check: PASS"
