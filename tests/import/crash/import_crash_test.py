#!/usr/bin/python3
"""Crash test of the order import.

Runs `kestrova-cli import FOLDER` over a folder of order files (HL7 and
comma-separated, some of them rejected by the rules) and kills it with
SIGKILL at random moments, restarting it each time, until the given number
of kills is reached; a last run is then left to finish. At the end every
file must have been imported exactly once (one patient with its procedure
lines, none twice) or rejected, have left the import folder, and have
exactly one archive copy, byte for byte; the import's file record must
hold one row per file and `gfix -v -full` must find the database clean.

    import_crash_test.py --build build [--files 200] [--kills 20] [--seed N] [--keep]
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
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "support"))
from campaign import CODES, USER, PASSWORD, finish, isql, make_program  # noqa: E402


def validate(database, failures):
    """gfix -v -full: the numbers of errors and warnings it reports, or None
    when it could not run."""
    gfix = subprocess.run(["gfix", "-v", "-full", "-user", USER, "-password", PASSWORD, database],
                          capture_output=True, text=True, timeout=280)
    counts = {"errors": 0, "warnings": 0}
    for line in gfix.stdout.splitlines():
        if line.strip().startswith("Number of") and ":" in line:
            counts["warnings" if "warning" in line else "errors"] += int(line.rsplit(":", 1)[1])
    if gfix.returncode != 0 or gfix.stderr.strip() or (gfix.stdout.strip() and
                                                       not any(counts.values())):
        failures.append("gfix -v -full failed: %s %s" % (gfix.stdout, gfix.stderr))
        return None
    return counts


def hl7_order(n, sex, codes):
    lines = ["MSH|^~\\&|HIS|CLINIC|||20240115||ORM^O01|M%d|P|2.3" % n,
             "PID|1||E%d||CRASH%d^ANN||19800620|%s|||||555-1234" % (n, n, sex),
             "PV1|1|O|ER^12"]
    for i, code in enumerate(codes):
        lines.append("OBR|%d|||%s^TEST|||202401150830%s1234^SMITH^JOHN" % (i + 1, code, "|" * 9))
    return ("\r".join(lines) + "\r").encode()


def comma_order(n, sex, codes):
    return ("ANN,CRASH%d,06/20/1980,44,Y,%s,SMITH,N,ER,12,O,E%d,555,,,,,,,,,,NONE,%s\r\n"
            % (n, sex, n, ",".join(codes))).encode()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--files", type=int, default=200)
    parser.add_argument("--kills", type=int, default=20)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    cli = os.path.join(os.path.abspath(args.build), "bin", "kestrova-cli")

    work = tempfile.mkdtemp(prefix="kestrova-import-crash-")
    inbox = os.path.join(work, "in") + "/"
    os.makedirs(inbox)
    program, env = make_program(cli, work)
    archive = program + "import/orders/"
    database = program + "WEBDAV_NEW.FDB"

    # the order files: every tenth is rejected (its sex fails the rule)
    expected = {}
    old = time.time() - 60
    for n in range(args.files):
        rejected = n % 10 == 7
        codes = rng.sample(CODES, rng.randint(1, 3))
        sex = "X" if rejected else rng.choice("MFU")
        if n % 3 == 2:
            name, data = "order%05d.csv" % n, comma_order(n, sex, codes)
        else:
            name, data = "order%05d.hl7" % n, hl7_order(n, sex, codes)
        with open(inbox + name, "wb") as f:
            f.write(data)
        os.utime(inbox + name, (old, old))
        expected[name] = ("CRASH%d" % n, 0 if rejected else len(codes), data)

    # Each run is killed once it has begun a random number of files (0: during
    # its start), a random moment later, so the kills fall anywhere in the
    # work on a file: its rules, its commit, its archive copy, its removal.
    started = time.time()
    kills = runs = 0
    slowest = 0.0
    while kills < args.kills and os.listdir(inbox):
        remaining = len(os.listdir(inbox))
        # a few files are always left, so that every run is killed; one run
        # in ten is killed during its start (upgrade check, library, lists)
        target = rng.randint(0, max(0, min(remaining - 3,
                                           2 * remaining // max(1, args.kills - kills))))
        if rng.random() < 0.1:
            target = -1
        log_name = os.path.join(work, "run%04d.log" % runs)
        with open(log_name, "wb") as log:
            proc = subprocess.Popen([cli, "import", inbox], env=env, stdout=log,
                                    stderr=subprocess.STDOUT)
        deadline = time.time() + 120
        while target >= 0 and proc.poll() is None and time.time() < deadline:
            with open(log_name, "rb") as log:
                if log.read().count(b"Reading File :") >= target:
                    break
            time.sleep(0.001)
        time.sleep(rng.uniform(0, 0.1 if target <= 0 else 0.01))
        if proc.poll() is None:
            proc.kill()  # SIGKILL
            kills += 1
        proc.wait()
        runs += 1
        slowest = max(slowest, time.time() - deadline + 120)

    # the last runs are left to finish
    for _ in range(3):
        done = subprocess.run([cli, "import", inbox], env=env, capture_output=True, timeout=280)
        with open(os.path.join(work, "run%04d.log" % runs), "wb") as log:
            log.write(done.stdout)
        runs += 1
        if done.returncode != 0:
            sys.exit("the last run failed:\n" + done.stdout.decode() + done.stderr.decode())
        if not os.listdir(inbox):
            break
    took = time.time() - started

    failures = []
    left = sorted(os.listdir(inbox))
    if left:
        failures.append("files left in the import folder: %s" % left[:10])
    copies = sorted(os.listdir(archive)) if os.path.isdir(archive) else []
    if copies != sorted(expected):
        extra = sorted(set(copies) - set(expected))
        missing = sorted(set(expected) - set(copies))
        failures.append("archive: %d copies, extra %s, missing %s" % (len(copies), extra[:10],
                                                                      missing[:10]))
    for name in copies:
        if name in expected:
            with open(archive + name, "rb") as f:
                if f.read() != expected[name][2]:
                    failures.append("archive copy %s differs from its file" % name)

    patients = {row[0]: int(row[1]) for row in
                isql(database, "SELECT PLAST, COUNT(*) FROM PATFILE GROUP BY PLAST;\n")}
    lines = {row[0]: int(row[1]) for row in
             isql(database, "SELECT P.PLAST, COUNT(*) FROM PATFILE P JOIN PATFILEDAILY D "
                            "ON D.PAT_IDX = P.PAT_IDX GROUP BY P.PLAST;\n")}
    imported = 0
    for name, (last, codes, _) in sorted(expected.items()):
        want = 1 if codes else 0
        imported += want
        if patients.get(last, 0) != want:
            failures.append("%s: %d patients, expected %d" % (name, patients.get(last, 0), want))
        if lines.get(last, 0) != codes:
            failures.append("%s: %d procedure lines, expected %d" % (name, lines.get(last, 0),
                                                                     codes))
    if sum(patients.values()) != imported:
        failures.append("%d patients in all, expected %d" % (sum(patients.values()), imported))
    # every file is remembered by its bytes, once
    record = isql(database, "SELECT COUNT(*) FROM IMPORTED_FILES;\n")
    if record != [[str(args.files)]]:
        failures.append("the import's file record holds %s rows, expected %d" % (record,
                                                                             args.files))
    # A process killed while it writes can leave pages it had allocated but
    # not linked yet: "orphan" pages, the fill bits of a pointer page, an index
    # page a split had not yet entered in its parent. The validation lists them
    # as warnings (and releases orphan pages itself when no index warning
    # stands in the way); they lose no data. Any error fails the test. A
    # backup and restore of the file must then give a database that
    # validates without a single warning and holds the same patients.
    validations = []
    for _ in range(3):
        counts = validate(database, failures)
        if counts is None:
            break
        validations.append(counts)
        if counts["errors"]:
            failures.append("gfix -v -full found errors: %s" % counts)
            break
        if not counts["warnings"]:
            break
    restored = work + "/restored.fdb"
    for step in (["-b", database, work + "/backup.fbk"], ["-c", work + "/backup.fbk", restored]):
        done = subprocess.run(["gbak", "-user", USER, "-password", PASSWORD] + step,
                              capture_output=True, text=True, timeout=280)
        if done.returncode != 0:
            failures.append("gbak %s failed: %s %s" % (step[0], done.stdout, done.stderr))
            break
    restored_counts = validate(restored, failures) if os.path.exists(restored) else None
    if restored_counts is not None and any(restored_counts.values()):
        failures.append("the restored database does not validate clean: %s" % restored_counts)
    if os.path.exists(restored) and isql(restored, "SELECT COUNT(*) FROM PATFILE;\n") != \
            [[str(imported)]]:
        failures.append("the restored database lacks patients")

    # what the kills interrupted: a run's start, or a file after its commit
    # (finished by a later run without a second import)
    logs = []
    for n in range(runs):
        with open(os.path.join(work, "run%04d.log" % n), "rb") as log:
            logs.append(log.read())
    in_start = sum(1 for text in logs if b"Files to Import : " not in text)
    finished = sum(text.count(b"Already imported as LabID") +
                   text.count(b"Already read without a patient") for text in logs)

    print("import crash test: seed %d, %d files (%d imported, %d rejected), %d kills (%d during "
          "the start), %d runs, %.1f s (slowest killed run %.2f s); %d files stopped after "
          "their commit were finished by a later run" % (seed, args.files, imported,
                                                        args.files - imported, kills, in_start,
                                                        runs, took, slowest, finished))
    print("  gfix -v -full: %s; after backup and restore: %s"
          % (", then ".join("%d errors %d warnings" % (v["errors"], v["warnings"])
                            for v in validations),
             "clean" if restored_counts is not None and not any(restored_counts.values())
             else "NOT clean"))
    return finish(failures, work, args.keep)


if __name__ == "__main__":
    sys.exit(main())
