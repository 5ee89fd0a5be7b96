#!/usr/bin/python3
"""Crash test of the order send.

Runs `kestrova-cli send --yes --bags 1` against the laboratory simulator and
kills it with SIGKILL at random moments, a few new patients before each
round; a killed or unconfirmed send is sent again in the next round. At the
end the list is sent until it is confirmed, and every patient must be at the
laboratory exactly once with every procedure line, and the local list empty.

    send_crash_test.py --build build [--rounds 50] [--seed N] [--keep]

Needs the test rig's simulator files (LABSIM_BIN, LABSIM_CERT_DIR,
LABSIM_TEMPLATE_DB; scripts/rig.sh exports them).
"""

import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CODES = ["CBC", "GLU", "TSH"]
USER, PASSWORD = "SYSDBA", "masterkey"
LAB_USER, LAB_PASSWORD = "WebDAV", "crash test pw"
ACCOUNT = "1234"


def isql(database, sql):
    """Runs SQL with isql-fb on the database; returns the output lines."""
    done = subprocess.run(["isql-fb", "-q", "-user", USER, "-password", PASSWORD, database],
                          input="SET HEADING OFF;\n" + sql, capture_output=True, text=True,
                          timeout=120)
    if done.returncode != 0 or "Statement failed" in done.stderr:
        sys.exit("isql-fb failed: " + done.stderr)
    return [line.split() for line in done.stdout.splitlines() if line.strip()]


def start_labsim(work):
    """The simulator on a free port with a copy of the template database."""
    lab_db = os.path.join(work, "LABORATORY.FDB")
    shutil.copy(os.environ["LABSIM_TEMPLATE_DB"], lab_db)
    os.chmod(lab_db, 0o600)
    port_file = os.path.join(work, "labsim.port")
    proc = subprocess.Popen([os.environ["LABSIM_BIN"], "--port", "0", "--port-file", port_file,
                             "--cert-dir", os.environ["LABSIM_CERT_DIR"], "--cert", "good",
                             "--user", LAB_USER, "--account", ACCOUNT, "--database", lab_db],
                            env=dict(os.environ, LABSIM_PASSWORD=LAB_PASSWORD),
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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int,
                        default=int(os.environ.get("KESTROVA_SEND_CRASH_ROUNDS", "50")))
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    for name in ("LABSIM_BIN", "LABSIM_CERT_DIR", "LABSIM_TEMPLATE_DB"):
        if name not in os.environ:
            sys.exit("%s is not set: run through scripts/test.sh or scripts/rig.sh" % name)
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    cli = os.path.join(os.path.abspath(args.build), "bin", "kestrova-cli")

    work = tempfile.mkdtemp(prefix="kestrova-send-crash-")
    program = os.path.join(work, "program") + "/"
    database = program + "WEBDAV_NEW.FDB"
    os.makedirs(program)
    runtime = os.path.join(work, "runtime")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, KESTROVA_HOME=program, XDG_RUNTIME_DIR=runtime,
               QT_QPA_PLATFORM="offscreen")
    # labels and lists go to the rig's campaign printers, never to the queues
    # whose jobs the other tests count while this one runs beside them
    if "KESTROVA_CUPS_SERVER_CAMPAIGN" in os.environ:
        env["CUPS_SERVER"] = os.environ["KESTROVA_CUPS_SERVER_CAMPAIGN"]
    lab, port, lab_db = start_labsim(work)
    failures = []
    try:
        base = "https://127.0.0.1:%d" % port
        with open(program + "DEPLOYMENT.INI", "w") as f:
            f.write("[Database]\nUser=%s\nPassword=%s\n[Workstation]\nNumber=3\n"
                    "[WebService]\nUser=%s\nPassword=%s\nReportsServer=%s\nRepositoryServer=%s\n"
                    "MakerSite=%s/\nLabDatabase=127.0.0.1:VELTRAN\nCaFile=%s\n"
                    % (USER, PASSWORD, LAB_USER, LAB_PASSWORD, base, base, base,
                       os.path.join(os.environ["LABSIM_CERT_DIR"], "ca.crt")))
        with open(program + "servers_dns_emp.ini", "w") as f:
            f.write("[INIT]\r\nMAXADDR=1\r\n[1]\r\nBACK=%s\r\nWEB.SERVICE=/veltran/qrx80z.dll\r\n"
                    % base)
        subprocess.run([cli, "init"], env=env, check=True, capture_output=True, timeout=120)
        subprocess.run([cli, "config", "set", "USER.ACCOUNT", ACCOUNT], env=env, check=True,
                       capture_output=True, timeout=60)
        isql(database, "INSERT INTO DEPTS VALUES ('CH', 'CHEMISTRY', 'C');\n"
                       "INSERT INTO DEPTS VALUES ('HE', 'HEMATOLOGY', 'H');\n"
                       "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2) "
                       "VALUES ('CBC', 'BLOOD COUNT', 'HE');\n"
                       "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2) "
                       "VALUES ('GLU', 'GLUCOSE', 'CH');\n"
                       "INSERT INTO PROCEDURES (GENERICCODE, DESCRIPTION, DEPTID2) "
                       "VALUES ('TSH', 'THYROID', 'CH');\nCOMMIT;\n")

        expected = {}  # last name -> number of lines
        next_id = [1]

        def add_patients(count):
            sql = ""
            for _ in range(count):
                n = next_id[0]
                next_id[0] += 1
                codes = rng.sample(CODES, rng.randint(1, 3))
                # the specimen id in the workstation's form: unique per patient
                sql += ("INSERT INTO PATFILE (LABID, PAT_IDX, PLAST, PNAME, RLABID, SEX, AGE, "
                        "AGEU) VALUES (%d, %d, 'KILL%d', 'ANN', 'KC%06d', 'F', 40, 'Y');\n"
                        % (n, n, n, n))
                for code in codes:
                    sql += "EXECUTE PROCEDURE PROCEDURES_ADD(%d, '%s');\n" % (n, code)
                expected["KILL%d" % n] = len(codes)
            isql(database, sql + "COMMIT;\n")

        def send(kill_after=None):
            proc = subprocess.Popen([cli, "send", "--yes", "--bags", "1"], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if kill_after is not None:
                try:
                    proc.wait(timeout=kill_after)
                except subprocess.TimeoutExpired:
                    proc.send_signal(signal.SIGKILL)
            out, _ = proc.communicate(timeout=180)
            return proc.returncode, out.decode(errors="replace")

        # how long an undisturbed send takes, to spread the kills over it
        add_patients(2)
        started = time.time()
        code, out = send()
        span = max(0.5, time.time() - started)
        if code != 0:
            failures.append("the first send failed: %s" % out)
        kills = 0
        for _ in range(args.rounds):
            add_patients(rng.randint(1, 3))
            code, out = send(rng.uniform(0, span * 1.2))
            if code == -signal.SIGKILL:
                kills += 1
            elif code not in (0, 1):
                failures.append("a send ended with %d: %s" % (code, out))
        # the rest, until the laboratory confirmed it all
        for _ in range(5):
            code, out = send()
            if "nothing to send" in out:
                break
        left = isql(database, "SELECT COUNT(*) FROM PATFILE;\n")
        if left != [["0"]]:
            failures.append("patients left on the local list: %s" % left)
    finally:
        lab.kill()
        lab.wait(timeout=30)

    rows = isql(lab_db, "SELECT P.NAME, COUNT(D.LABID) FROM PATFILE P LEFT JOIN PATFILEDAILY D "
                        "ON D.LABID = P.LABID WHERE P.ACCOUNT = %s AND P.NAME LIKE 'KILL%%' "
                        "GROUP BY P.LABID, P.NAME;\n" % ACCOUNT)
    held = {}
    for row in rows:
        name = row[0].split(",")[0]
        held.setdefault(name, []).append(int(row[-1]))
    for name, lines in sorted(expected.items()):
        if held.get(name) != [lines]:
            failures.append("%s: expected once with %d line(s), the laboratory holds %s"
                            % (name, lines, held.get(name)))
    for name in set(held) - set(expected):
        failures.append("%s at the laboratory was never entered" % name)

    print("seed %d: %d rounds, %d kills, %d patients, work folder %s"
          % (seed, args.rounds, kills, len(expected), work))
    if failures:
        print("\n".join(failures))
        print("FAILED")
        return 1
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    print("every patient at the laboratory exactly once with every line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
