#!/bin/bash
# Run by scripts/prove-deb.sh inside a clean Debian 12 chroot, as root. The
# chroot is set up as a clinic's PC: the Firebird server package first (the
# README suggests it for several workstations), then /root/kestrova.deb
# with apt (without recommended packages), and two staff accounts, staff1
# and staff2. It reproduces the failure of the engine's one shared lock
# folder (/tmp/firebird, made by whoever ran first), then for each user
# checks kestrova-cli and starts the program on a virtual display (each
# gets a program folder and database of their own), runs a patient through
# kestrova-cli (import, order list), and tries a program folder shared by
# both through KESTROVA_HOME: the second user is refused with the reason.
# Leaves /root/screen*.png.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
fail() { echo "check: FAIL: $*"; exit 1; }

apt-get update -qq
start=$(date +%s)
apt-get install -y -qq --no-install-recommends firebird3.0-server >/root/apt-server.log 2>&1 ||
  { tail -30 /root/apt-server.log; fail "apt could not install firebird3.0-server"; }
echo "check: installed $(dpkg-query -W -f='${Package} ${Version}' firebird3.0-server)" \
  "in $(($(date +%s) - start)) s"
start=$(date +%s)
apt-get install -y -qq --no-install-recommends /root/kestrova.deb >/root/apt.log 2>&1 ||
  { tail -30 /root/apt.log; fail "apt could not install the package"; }
echo "check: installed $(dpkg-query -W -f='${Package} ${Version}' kestrova) with" \
  "$(grep -c '^Setting up' /root/apt.log) packages in $(($(date +%s) - start)) s"
# the proof's own tools: a virtual display, a window list, a screen
# picture, the text of a PDF file
apt-get install -y -qq --no-install-recommends xvfb xauth x11-utils x11-apps netpbm poppler-utils \
  >/root/apt-tools.log 2>&1 || { tail -30 /root/apt-tools.log; fail "the proof's tools"; }

for path in /usr/bin/kestrova /usr/bin/kestrova-cli /usr/libexec/kestrova/kestrova \
  /usr/share/applications/kestrova.desktop /usr/share/icons/hicolor/scalable/apps/kestrova.svg \
  /usr/share/kestrova/DEPLOYMENT.INI; do
  [[ -e "$path" ]] || fail "$path is missing"
done

for user in staff1 staff2; do useradd -m "$user"; done
as_user() {
  local user="$1"
  shift
  runuser -u "$user" -- env HOME="/home/$user" "$@"
}

# The failure as it was: every process kept the engine's locks in
# /tmp/firebird, which the first one (or the server package) makes for its
# own user and group with mode 770; every other user's database is then
# refused. Forced here through FIREBIRD_LOCK, since the program now keeps
# each user's locks apart.
repro() {
  as_user "$1" env FIREBIRD_LOCK=/tmp/firebird KESTROVA_HOME="/tmp/repro-$1" kestrova-cli init 2>&1
}
first="$(repro staff1)" || true
second="$(repro staff2)" || true
echo "check: reproduction: /tmp/firebird is $(stat -c '%U:%G %a' /tmp/firebird 2>/dev/null)"
echo "check: reproduction: staff1: $first" | head -3
echo "check: reproduction: staff2: $second" | head -3
grep -q '/tmp/firebird' <<<"$first$second" ||
  fail "the shared lock folder /tmp/firebird did not refuse a second user"
rm -rf /tmp/repro-staff1 /tmp/repro-staff2

for user in staff1 staff2; do
  help="$(as_user "$user" kestrova-cli --help)" || fail "$user: kestrova-cli --help"
  echo "$help" | head -4 | sed "s/^/check: $user: kestrova-cli --help: /"
  grep -q 'import' <<<"$help" || fail "kestrova-cli --help lists no import command"
  grep -qF "This run's program folder: /home/$user/.local/share/kestrova/" <<<"$help" ||
    fail "kestrova-cli --help does not name the installed program folder"
done

# The program on a virtual display, for 10 s: the windows are listed, the
# screen is photographed (/tmp/NAME.png, /tmp/NAME.windows) and the program
# is ended as the session would end it (killed, and said so, when it does
# not end within 10 s).
cat >/tmp/on-display.sh <<'SCRIPT'
name="$1"
shift
# what the program is started with (KESTROVA_HOME=...), if anything
env "$@" kestrova >"/tmp/$name.out" 2>&1 &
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
  local user="$1" name="$2"
  shift 2
  as_user "$user" xvfb-run -a -s "-screen 0 1024x768x24" /bin/bash /tmp/on-display.sh "$name" "$@" ||
    { cat "/tmp/$name.out"; fail "$name: the program did not keep running"; }
  grep -E '"[^"]+"' "/tmp/$name.windows" | grep -Ev 'has no name|Qt Selection Owner| 1x1\+' |
    sed "s/^ */check: $name: window: /" | head -10
  echo "check: $name: the program's output: $(tr '\n' ' ' <"/tmp/$name.out" | cut -c1-400)"
}

for user in staff1 staff2; do
  # First start: the launcher prepares the user's own folder; the program
  # opens the new database and tells that the site's settings are missing.
  on_display "$user" "$user-first-start"
  folder="/home/$user/.local/share/kestrova"
  for file in DEPLOYMENT.INI VELTRAN2.BMP VOSK.BMP WEBDAV_NEW.FDB; do
    [[ -s "$folder/$file" ]] || fail "the launcher did not prepare $folder/$file"
  done
  [[ "$(stat -c %a "$folder/DEPLOYMENT.INI")" == 600 ]] || fail "DEPLOYMENT.INI is readable by others"
  [[ "$(stat -c %U "$folder/WEBDAV_NEW.FDB")" == "$user" ]] || fail "$folder/WEBDAV_NEW.FDB is not $user's"
  echo "check: $user: program folder $folder: $(ls "$folder" | tr '\n' ' ')"
  grep -q '"Velmora"' "/tmp/$user-first-start.windows" || fail "the first start showed no notice"
  init="$(as_user "$user" kestrova-cli init 2>&1)" || fail "$user: kestrova-cli init: $init"
  echo "check: $user: kestrova-cli init: $init"
  lock="$(find /home/$user/.cache/kestrova/firebird-lock -maxdepth 0 -printf '%u %m' 2>/dev/null)"
  [[ "$lock" == "$user 700" ]] || fail "$user: no private lock folder ($lock)"
done
cp /tmp/staff1-first-start.png /root/screen.png

# With the site's settings in place: the main window and the login.
for user in staff1 staff2; do
  sed -i -e 's/^Number=$/Number=7/' -e '/^\[WebService\]/,/^\[/ s/^Password=$/Password=site-secret/' \
    "/home/$user/.local/share/kestrova/DEPLOYMENT.INI"
  on_display "$user" "$user-configured"
  grep -q '"VeltranSystems Kestrova"' "/tmp/$user-configured.windows" || fail "$user: no main window"
  grep -Eq '"Kestrova": \("kestrova" "Kestrova"\)' "/tmp/$user-configured.windows" ||
    fail "$user: no login window"
done
cp /tmp/staff1-configured.png /root/screen-configured.png

# A patient through kestrova-cli for each: an order file imported, then
# the order list with the patient on it. There is no laboratory here to
# bring the catalogue, so its one procedure is written with the engine's
# own isql-fb, through the user's own engine configuration and lock folder.
for user in staff1 staff2; do
  cache="/home/$user/.cache/kestrova"
  as_user "$user" env FIREBIRD="$cache/firebird" FIREBIRD_LOCK="$cache/firebird-lock" \
    isql-fb -q -u SYSDBA "/home/$user/.local/share/kestrova/WEBDAV_NEW.FDB" >/tmp/isql.log 2>&1 <<'SQL' ||
INSERT INTO DEPTS (DEPTID2, DEPTNAME, PVT_CODE) VALUES ('HEM', 'Hematology', 'HE');
INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2, PARAM1) VALUES ('1026', 'CBC W/DIFF', 'HEM', 'R');
COMMIT;
SQL
    { cat /tmp/isql.log; fail "$user: the catalogue's procedure"; }
  as_user "$user" mkdir -p "/home/$user/orders"
  as_user "$user" sh -c "printf '%s\r\n' 'ANN,ROE-$user,03/14/1975,51,Y,F,LEE,N,ER,3,O,A77,9001,,,,,,,,,,\"FASTING\",1026' \
    >/home/$user/orders/order.csv && touch -d '-1 min' /home/$user/orders/order.csv"
  imported="$(as_user "$user" kestrova-cli import "/home/$user/orders" 2>&1)" ||
    fail "$user: kestrova-cli import: $imported"
  grep -v '^ *$' <<<"$imported" | sed "s/^/check: $user: import: /" | head -5
  grep -q "Patient imported : ANN ROE-$user" <<<"$imported" || fail "$user: the order was not imported"
  listed="$(as_user "$user" kestrova-cli report order-list --pdf "/home/$user/list.pdf" 2>&1)" ||
    fail "$user: kestrova-cli report order-list: $listed"
  pdftotext "/home/$user/list.pdf" - | grep -q "ROE-$user, ANN" ||
    fail "$user: the order list does not show the imported patient"
  echo "check: $user: the order list shows ROE-$user, ANN"
done

# One program folder for both through KESTROVA_HOME. A folder that staff1's
# launcher made is staff1's alone: staff2 is refused, with the reason and
# what to do. A folder an administrator shares with a group is refused to
# both: one database file opened by several users could have its locks in
# several folders and be damaged, so a shared order list takes a Firebird
# server.
shared=/tmp/kestrova-shared
init="$(as_user staff1 env KESTROVA_HOME=$shared kestrova-cli init 2>&1)" ||
  fail "staff1 on $shared: $init"
echo "check: staff1 on $shared: $init"
if refused="$(as_user staff2 env KESTROVA_HOME=$shared kestrova-cli init 2>&1)"; then
  fail "staff2 was not refused staff1's folder $shared: $refused"
fi
echo "check: staff2 on $shared: $refused"
grep -q 'belongs to the user staff1' <<<"$refused" || fail "staff2's refusal gives no reason"
on_display staff2 staff2-shared KESTROVA_HOME=$shared
grep -q "could not be prepared: kestrova-cli init: The database in $shared cannot be used" \
  /tmp/staff2-shared.out ||
  fail "staff2's program was not told why the folder could not be prepared"
grep -q '"Velmora"' /tmp/staff2-shared.windows || fail "staff2's program showed no notice"
cp /tmp/staff2-shared.png /root/screen-shared.png

groupadd clinic && usermod -aG clinic staff1 && usermod -aG clinic staff2
install -d -o root -g clinic -m 2770 /srv/kestrova-group
for user in staff1 staff2; do
  if refused="$(as_user "$user" env KESTROVA_HOME=/srv/kestrova-group kestrova-cli init 2>&1)"; then
    fail "$user was not refused the group's folder: $refused"
  fi
  grep -q 'belongs to the user root' <<<"$refused" || fail "$user: no reason: $refused"
done
echo "check: the group's folder /srv/kestrova-group is refused to both: $refused"
[[ ! -e /srv/kestrova-group/WEBDAV_NEW.FDB ]] || fail "a database was made in the group's folder"
echo "check: PASS"
