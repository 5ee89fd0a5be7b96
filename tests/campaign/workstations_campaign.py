#!/usr/bin/python3
"""Three workstations on one database, importing, typing and sending at once.

Three program folders (workstations 1, 2 and 3) share one database on the
test rig's Firebird server and one laboratory simulator. While a person
types patients at each desk (kestrova_desk_typist: new patient, names typed
a character at a time, save, one to three procedures), the campaign drops
order files into the workstations' import folders and runs `kestrova-cli
import` and `kestrova-cli send --yes` on random workstations at random
moments. When the time is up, what is left is imported and the list is sent
until nothing is left. Then every patient that was imported or typed with
procedure lines must be at the laboratory exactly once with exactly those
lines, no import folder may hold a file, and the shared list must be empty.

    workstations_campaign.py --build build [--seconds 45] [--seed N] [--keep]

Needs the test rig (scripts/rig.sh): its Firebird server (KESTROVA_FB_*) and
the simulator's files (LABSIM_*).
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import time

# the shared module stays without a compiled copy beside it in the source tree
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from campaign import (CATALOGUE_SQL, CODES, finish, isql, laboratory_holds_each_once,  # noqa: E402
                      require_labsim, start_labsim)

WORKSTATIONS = 3
LAB_USER, LAB_PASSWORD = "WebDAV", "campaign pw"
ACCOUNT = "1234"


def comma_order(name, codes):
    """A one-line comma-separated order of one patient."""
    return ("ANN,%s,06/20/1980,44,Y,F,SMITH,N,ER,12,O,E%s,555,,,,,,,,,,NONE,%s\r\n"
            % (name, name, ",".join(codes))).encode()


class Workstation:
    def __init__(self, number, work, spec, base, cli):
        self.number = number
        self.cli = cli
        self.program = os.path.join(work, "ws%d" % number) + "/"
        self.inbox = os.path.join(work, "in%d" % number) + "/"
        os.makedirs(self.program)
        os.makedirs(self.inbox)
        runtime = os.path.join(work, "runtime%d" % number)
        os.makedirs(runtime, mode=0o700)
        self.env = dict(os.environ, KESTROVA_HOME=self.program, XDG_RUNTIME_DIR=runtime,
                        QT_QPA_PLATFORM="offscreen")
        # labels and lists go to the rig's campaign printers, never to the
        # queues whose jobs the other tests count while this one runs beside them
        if "KESTROVA_CUPS_SERVER_CAMPAIGN" in os.environ:
            self.env["CUPS_SERVER"] = os.environ["KESTROVA_CUPS_SERVER_CAMPAIGN"]
        with open(self.program + "SERVER.TXT", "w") as f:
            f.write("SERVER=%s\r\n" % spec)
        with open(self.program + "DEPLOYMENT.INI", "w") as f:
            f.write("[Database]\nUser=%s\nPassword=%s\n[Workstation]\nNumber=%d\n"
                    "[WebService]\nUser=%s\nPassword=%s\nReportsServer=%s\nRepositoryServer=%s\n"
                    "MakerSite=%s/\nLabDatabase=127.0.0.1:VELTRAN\nCaFile=%s\n"
                    % (os.environ["KESTROVA_FB_USER"], os.environ["KESTROVA_FB_PASSWORD"],
                       number, LAB_USER, LAB_PASSWORD, base, base, base,
                       os.path.join(os.environ["LABSIM_CERT_DIR"], "ca.crt")))
        with open(self.program + "servers_dns_emp.ini", "w") as f:
            f.write("[INIT]\r\nMAXADDR=1\r\n[1]\r\nBACK=%s\r\nWEB.SERVICE=/veltran/qrx80z.dll\r\n"
                    % base)
        self.runs = []  # (what, process, log path)

    def start(self, what, args, log):
        proc = subprocess.Popen([self.cli] + args, env=self.env, stdout=open(log, "wb"),
                                stderr=subprocess.STDOUT)
        self.runs.append((what, proc, log))
        return proc

    def busy(self, what):
        return any(w == what and p.poll() is None for w, p, _ in self.runs)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=int, default=45,
                        help="how long the workstations work at once")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    require_labsim()
    for name in ("KESTROVA_FB_SERVER", "KESTROVA_FB_DATA", "KESTROVA_FB_USER",
                 "KESTROVA_FB_PASSWORD"):
        if name not in os.environ:
            sys.exit("%s is not set: run through scripts/test.sh or scripts/rig.sh" % name)
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    build = os.path.abspath(args.build)
    cli = os.path.join(build, "bin", "kestrova-cli")
    typist = os.path.join(build, "tests", "campaign", "kestrova_desk_typist")
    fb_user, fb_password = os.environ["KESTROVA_FB_USER"], os.environ["KESTROVA_FB_PASSWORD"]

    work = tempfile.mkdtemp(prefix="kestrova-campaign-")
    logs = os.path.join(work, "logs") + "/"
    os.makedirs(logs)
    spec = "%s:%s/campaign-%d-%d.fdb" % (os.environ["KESTROVA_FB_SERVER"],
                                          os.environ["KESTROVA_FB_DATA"], os.getpid(), seed)
    lab, port, lab_db = start_labsim(work, LAB_USER, LAB_PASSWORD, ACCOUNT)
    failures = []
    expected = {}  # last name -> procedure lines
    counts = {"imports": 0, "sends": 0, "files": 0}
    typists = []
    stations = []
    try:
        base = "https://127.0.0.1:%d" % port
        stations = [Workstation(n, work, spec, base, cli) for n in range(1, WORKSTATIONS + 1)]
        first = stations[0]
        subprocess.run([cli, "init"], env=first.env, check=True, capture_output=True, timeout=120)
        subprocess.run([cli, "config", "set", "USER.ACCOUNT", ACCOUNT], env=first.env,
                       check=True, capture_output=True, timeout=60)
        isql(spec, CATALOGUE_SQL, fb_user, fb_password)

        for ws in stations:
            report = logs + "typist%d.report" % ws.number
            typists.append((ws, report, subprocess.Popen(
                [typist, "--prefix", "TYPW%d" % ws.number, "--seconds", str(args.seconds),
                 "--seed", str(rng.randrange(1 << 30)), "--report", report],
                env=ws.env, stdout=open(logs + "typist%d.log" % ws.number, "wb"),
                stderr=subprocess.STDOUT)))

        started = time.time()
        next_file = 1
        runs = 0
        while time.time() - started < args.seconds:
            time.sleep(rng.uniform(0.2, 2.0))
            ws = rng.choice(stations)
            runs += 1
            if rng.random() < 0.6:
                for _ in range(rng.randint(1, 6)):
                    name = "IMPW%dF%d" % (ws.number, next_file)
                    codes = rng.sample(CODES, rng.randint(1, 3))
                    path = ws.inbox + "order%05d.csv" % next_file
                    with open(path, "wb") as f:
                        f.write(comma_order(name, codes))
                    # written whole: the import need not wait for it to settle
                    old = time.time() - 60
                    os.utime(path, (old, old))
                    expected[name] = len(codes)
                    next_file += 1
                    counts["files"] += 1
                if not ws.busy("import"):
                    ws.start("import", ["import", ws.inbox], logs + "run%04d-import%d.log"
                             % (runs, ws.number))
                    counts["imports"] += 1
            elif not ws.busy("send"):
                ws.start("send", ["send", "--yes", "--bags", "1"], logs + "run%04d-send%d.log"
                         % (runs, ws.number))
                counts["sends"] += 1

        for ws, report, proc in typists:
            try:
                proc.wait(timeout=120)
            except subprocess.TimeoutExpired:
                proc.kill()
                failures.append("the typist of workstation %d did not end" % ws.number)
        for ws in stations:
            for what, proc, log in ws.runs:
                try:
                    code = proc.wait(timeout=180)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    code = proc.wait()
                    failures.append("workstation %d: a %s did not end (%s)"
                                    % (ws.number, what, log))
                if what == "import" and code != 0:
                    failures.append("workstation %d: an import ended with %d (%s)"
                                    % (ws.number, code, log))
                if what == "send" and code not in (0, 1):
                    failures.append("workstation %d: a send ended with %d (%s)"
                                    % (ws.number, code, log))

        # what is left: each workstation imports its folder, then the list
        # is sent until nothing is left
        for ws in stations:
            if os.listdir(ws.inbox):
                ws.start("import", ["import", ws.inbox], logs + "final-import%d.log" % ws.number)
                ws.runs[-1][1].wait(timeout=180)
        for attempt in range(5):
            done = subprocess.run([cli, "send", "--yes", "--bags", "1"], env=first.env,
                                  capture_output=True, text=True, timeout=180)
            with open(logs + "final-send%d.log" % attempt, "w") as f:
                f.write(done.stdout + done.stderr)
            if "nothing to send" in done.stdout + done.stderr:
                break

        for ws, report, _ in typists:
            typed = 0
            if not os.path.exists(report):
                failures.append("workstation %d: the typist wrote no report" % ws.number)
                continue
            with open(report) as f:
                for line in f:
                    words = line.split()
                    if words[:1] == ["PATIENT"] and int(words[2]) > 0:
                        expected[words[1]] = int(words[2])
                        typed += 1
                    elif words[:1] == ["GONE"]:
                        counts["gone"] = counts.get("gone", 0) + 1
                    elif words[:1] == ["ERROR"]:
                        failures.append("workstation %d typist: %s" % (ws.number, line.strip()))
            counts["typed%d" % ws.number] = typed
        for ws in stations:
            left = sorted(os.listdir(ws.inbox))
            if left:
                failures.append("workstation %d: files left in its import folder: %s"
                                % (ws.number, left[:10]))
        left = isql(spec, "SELECT (SELECT COUNT(*) FROM PATFILE), "
                          "(SELECT COUNT(*) FROM PATFILEDAILY) FROM RDB$DATABASE;\n",
                    fb_user, fb_password)
        if left != [["0", "0"]]:
            failures.append("left on the shared list (patients, procedure lines): %s" % left)
    finally:
        for ws, _, proc in typists:
            if proc.poll() is None:
                proc.kill()
        for ws in stations:
            for _, proc, _ in ws.runs:
                if proc.poll() is None:
                    proc.kill()
        lab.kill()
        lab.wait(timeout=30)

    failures += laboratory_holds_each_once(lab_db, ACCOUNT,
                                           "P.NAME LIKE 'IMPW%' OR P.NAME LIKE 'TYPW%'",
                                           expected)

    print("workstations campaign: seed %d, %d s, %d files, %d imports, %d sends, typed %s, "
          "%d patients expected at the laboratory; %d time(s) a typist's patient went away "
          "while it was typed (sent or removed by another workstation)"
          % (seed, args.seconds, counts["files"], counts["imports"], counts["sends"],
             [counts.get("typed%d" % n, 0) for n in range(1, WORKSTATIONS + 1)], len(expected),
             counts.get("gone", 0)))
    return finish(failures, work, args.keep)


if __name__ == "__main__":
    sys.exit(main())
