#!/usr/bin/python3
"""What the crash campaigns share: program folders made with kestrova-cli,
statements on their databases with isql-fb, and the laboratory simulator.

A campaign script finds this module with
    sys.path.insert(0, <the path of tests/support>)
"""

import os
import shutil
import subprocess
import sys
import time

USER, PASSWORD = "SYSDBA", "masterkey"
# the catalogue every campaign's program folder holds
CODES = ["CBC", "GLU", "TSH"]
CATALOGUE_SQL = ("INSERT INTO DEPTS VALUES ('CH', 'CHEMISTRY', 'C');\n"
                 "INSERT INTO DEPTS VALUES ('HE', 'HEMATOLOGY', 'H');\n"
                 "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2) "
                 "VALUES ('CBC', 'BLOOD COUNT', 'HE');\n"
                 "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2) "
                 "VALUES ('GLU', 'GLUCOSE', 'CH');\n"
                 "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2) "
                 "VALUES ('TSH', 'THYROID', 'CH');\nCOMMIT;\n")


def private_engine_locks(work):
    """Gives this campaign and every program it starts a lock folder of the
    embedded database engine of their own, WORK/firebird-lock. A campaign
    kills programs at random moments; one killed while it held a lock of the
    engine's shared memory could otherwise hold up every other user of the
    machine's lock folder."""
    locks = os.path.join(work, "firebird-lock")
    os.makedirs(locks, mode=0o700, exist_ok=True)
    os.environ["FIREBIRD_LOCK"] = locks


def isql(database, sql, user=USER, password=PASSWORD):
    """Runs SQL with isql-fb on the database (a file, or "host/port:path" on
    a server with its login); returns the output lines."""
    done = subprocess.run(["isql-fb", "-q", "-user", user, "-password", password, database],
                          input="SET HEADING OFF;\n" + sql, capture_output=True, text=True,
                          timeout=120)
    if done.returncode != 0 or "Statement failed" in done.stderr:
        sys.exit("isql-fb failed: " + done.stderr)
    return [line.split() for line in done.stdout.splitlines() if line.strip()]


def make_program(cli, work, name="program", deployment="", files=None):
    """A program folder WORK/NAME/ made by `kestrova-cli init`, with the
    catalogue of CODES; returns the folder (ending in "/") and the
    environment its runs need. `deployment` is added to DEPLOYMENT.INI after
    its [Database] section; `files` (name -> text) are written into the
    folder before the init."""
    private_engine_locks(work)
    program = os.path.join(work, name) + "/"
    os.makedirs(program)
    runtime = os.path.join(work, "runtime-" + name)
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, KESTROVA_HOME=program, XDG_RUNTIME_DIR=runtime,
               QT_QPA_PLATFORM="offscreen")
    # labels and lists go to the rig's campaign printers, never to the queues
    # whose jobs the other tests count while this one runs beside them
    if "KESTROVA_CUPS_SERVER_CAMPAIGN" in os.environ:
        env["CUPS_SERVER"] = os.environ["KESTROVA_CUPS_SERVER_CAMPAIGN"]
    with open(program + "DEPLOYMENT.INI", "w") as f:
        f.write("[Database]\nUser=%s\nPassword=%s\n%s" % (USER, PASSWORD, deployment))
    for file_name, text in (files or {}).items():
        with open(program + file_name, "w") as f:
            f.write(text)
    subprocess.run([cli, "init"], env=env, check=True, capture_output=True, timeout=120)
    isql(program + "WEBDAV_NEW.FDB", CATALOGUE_SQL)
    return program, env


def require_labsim():
    """Stops the script when the rig's simulator files are not named."""
    for name in ("LABSIM_BIN", "LABSIM_CERT_DIR", "LABSIM_TEMPLATE_DB"):
        if name not in os.environ:
            sys.exit("%s is not set: run through scripts/test.sh or scripts/rig.sh" % name)


def start_labsim(work, user, password, account):
    """The simulator on a free loopback port with a copy of the template
    database, serving the login and the account given; returns the process,
    its port and its database file."""
    private_engine_locks(work)
    lab_db = os.path.join(work, "LABORATORY.FDB")
    shutil.copy(os.environ["LABSIM_TEMPLATE_DB"], lab_db)
    os.chmod(lab_db, 0o600)
    port_file = os.path.join(work, "labsim.port")
    proc = subprocess.Popen([os.environ["LABSIM_BIN"], "--port", "0", "--port-file", port_file,
                             "--cert-dir", os.environ["LABSIM_CERT_DIR"], "--cert", "good",
                             "--user", user, "--account", account, "--database", lab_db],
                            env=dict(os.environ, LABSIM_PASSWORD=password),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 20
    while time.time() < deadline:
        if os.path.exists(port_file):
            with open(port_file) as f:
                text = f.read().strip()
            if text and text != "0":
                return proc, int(text), lab_db
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    proc.kill()
    sys.exit("the simulator did not open its port")


def laboratory_holds_each_once(lab_db, account, name_condition, expected):
    """Checks that the laboratory's database holds every patient of
    `expected` (last name -> number of lines) exactly once with all its
    lines, and no other patient whose name meets `name_condition` (SQL on
    P.NAME); returns the failures."""
    rows = isql(lab_db, "SELECT P.NAME, COUNT(D.LABID) FROM PATFILE P LEFT JOIN PATFILEDAILY D "
                        "ON D.LABID = P.LABID WHERE P.ACCOUNT = %s AND (%s) "
                        "GROUP BY P.LABID, P.NAME;\n" % (account, name_condition))
    held = {}
    for row in rows:
        name = row[0].split(",")[0]
        held.setdefault(name, []).append(int(row[-1]))
    failures = []
    for name, lines in sorted(expected.items()):
        if held.get(name) != [lines]:
            failures.append("%s: expected once with %d line(s), the laboratory holds %s"
                            % (name, lines, held.get(name)))
    for name in sorted(set(held) - set(expected)):
        failures.append("%s at the laboratory (%s) was never entered" % (name, held[name]))
    return failures


def finish(failures, work, keep):
    """Prints the failures (the first 40) and removes the work folder unless
    something failed or it is to be kept; the exit code of the campaign."""
    for line in failures[:40]:
        print("FAIL: " + line)
    if failures or keep:
        print("work folder kept: " + work)
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0
