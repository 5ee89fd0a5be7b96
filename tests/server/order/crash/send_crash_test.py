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

# the shared module stays without a compiled copy beside it in the source tree
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "support"))
from campaign import (CODES, isql, laboratory_holds_each_once, make_program,  # noqa: E402
                      require_labsim, start_labsim)

LAB_USER, LAB_PASSWORD = "WebDAV", "crash test pw"
ACCOUNT = "1234"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int,
                        default=int(os.environ.get("KESTROVA_SEND_CRASH_ROUNDS", "50")))
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    require_labsim()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    cli = os.path.join(os.path.abspath(args.build), "bin", "kestrova-cli")

    work = tempfile.mkdtemp(prefix="kestrova-send-crash-")
    lab, port, lab_db = start_labsim(work, LAB_USER, LAB_PASSWORD, ACCOUNT)
    failures = []
    try:
        base = "https://127.0.0.1:%d" % port
        program, env = make_program(
            cli, work,
            deployment="[Workstation]\nNumber=3\n"
                       "[WebService]\nUser=%s\nPassword=%s\nReportsServer=%s\nRepositoryServer=%s\n"
                       "MakerSite=%s/\nLabDatabase=127.0.0.1:VELTRAN\nCaFile=%s\n"
                       % (LAB_USER, LAB_PASSWORD, base, base, base,
                          os.path.join(os.environ["LABSIM_CERT_DIR"], "ca.crt")),
            files={"servers_dns_emp.ini":
                   "[INIT]\r\nMAXADDR=1\r\n[1]\r\nBACK=%s\r\nWEB.SERVICE=/veltran/qrx80z.dll\r\n"
                   % base})
        database = program + "WEBDAV_NEW.FDB"
        subprocess.run([cli, "config", "set", "USER.ACCOUNT", ACCOUNT], env=env, check=True,
                       capture_output=True, timeout=60)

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

    failures += laboratory_holds_each_once(lab_db, ACCOUNT, "P.NAME LIKE 'KILL%'", expected)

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
