#!/usr/bin/python3
"""Two importers on one import folder, killed at random moments.

Two program folders (two workstations, each with its own database) run
`kestrova-cli import FOLDER` on one shared folder at the same time, round
after round: each round drops a batch of order files (HL7 and
comma-separated, some rejected by the rules), starts both importers, kills
them with SIGKILL at random moments while kills are left, and restarts them
until the folder is empty. At the end every file must have been imported
exactly once over both databases (or rejected by exactly one), have left the
folder, and have exactly one archive copy over both archives, equal to the
file byte for byte; no claim may be left behind.

    shared_folder_crash_test.py --build build [--rounds 20] [--files 20] [--kills 40]

The environment variable KESTROVA_SHARED_ROUNDS overrides --rounds (the
short default of the test run; the full campaign by hand).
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
from campaign import CODES, finish, isql, make_program  # noqa: E402
from import_crash_test import hl7_order, comma_order  # noqa: E402

IMPORTERS = 2


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--files", type=int, default=20, help="files per round")
    parser.add_argument("--kills", type=int, default=40)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--keep", action="store_true", help="keep the work folder")
    args = parser.parse_args()
    rounds = int(os.environ.get("KESTROVA_SHARED_ROUNDS", args.rounds))
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    rng = random.Random(seed)
    cli = os.path.join(os.path.abspath(args.build), "bin", "kestrova-cli")

    work = tempfile.mkdtemp(prefix="kestrova-shared-import-")
    inbox = os.path.join(work, "in") + "/"
    os.makedirs(inbox)
    programs = [make_program(cli, work, "program%d" % n) for n in range(IMPORTERS)]

    expected = {}
    kills = runs = 0
    started = time.time()
    failures = []
    for r in range(rounds):
        old = time.time() - 60
        for i in range(args.files):
            n = r * args.files + i
            rejected = n % 10 == 7
            codes = rng.sample(CODES, rng.randint(1, 3))
            sex = "X" if rejected else rng.choice("MFU")
            if n % 3 == 2:
                name, data = "r%02d-order%05d.csv" % (r, n), comma_order(n, sex, codes)
            else:
                name, data = "r%02d-order%05d.hl7" % (r, n), hl7_order(n, sex, codes)
            with open(inbox + name, "wb") as f:
                f.write(data)
            os.utime(inbox + name, (old, old))
            expected[name] = ("CRASH%d" % n, 0 if rejected else len(codes), data)
        # kills are spread over the rounds; a round ends when its files are gone
        kills_this_round = (args.kills * (r + 1)) // rounds - (args.kills * r) // rounds
        for attempt in range(20):
            if not os.listdir(inbox):
                break
            procs = []
            for program, env in programs:
                log = open(os.path.join(work, "run%05d.log" % runs), "wb")
                runs += 1
                procs.append((subprocess.Popen([cli, "import", inbox], env=env, stdout=log,
                                               stderr=subprocess.STDOUT), log))
            if kills_this_round > 0:
                time.sleep(rng.uniform(0.02, 0.6))
                victims = rng.sample(procs, rng.randint(1, min(len(procs), kills_this_round)))
                for proc, _ in victims:
                    if proc.poll() is None:
                        proc.kill()  # SIGKILL
                        kills += 1
                        kills_this_round -= 1
            for proc, log in procs:
                try:
                    code = proc.wait(timeout=280)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    code = proc.wait()
                    failures.append("round %d: an importer did not end" % r)
                log.close()
                if code not in (0, -9):
                    failures.append("round %d: an importer ended with %d" % (r, code))
        else:
            failures.append("round %d: files left after 20 attempts: %s"
                            % (r, sorted(os.listdir(inbox))[:10]))
    took = time.time() - started

    left = sorted(os.listdir(inbox))
    if left:
        failures.append("entries left in the import folder: %s" % left[:10])
    copies = {}
    for program, _ in programs:
        archive = program + "import/orders/"
        for name in os.listdir(archive):
            with open(archive + name, "rb") as f:
                copies.setdefault(name, []).append(f.read())
    for name, (_, _, data) in sorted(expected.items()):
        found = copies.get(name, [])
        if len(found) != 1:
            failures.append("%s: %d archive copies, expected 1" % (name, len(found)))
        elif found[0] != data:
            failures.append("%s: the archive copy differs from the file" % name)
    extra = sorted(set(copies) - set(expected))
    if extra:
        failures.append("archive copies of no file: %s" % extra[:10])

    patients = {}
    lines = {}
    per_importer = []
    for program, _ in programs:
        database = program + "WEBDAV_NEW.FDB"
        rows = isql(database, "SELECT PLAST, COUNT(*) FROM PATFILE GROUP BY PLAST;\n")
        per_importer.append(sum(int(row[1]) for row in rows))
        for row in rows:
            patients[row[0]] = patients.get(row[0], 0) + int(row[1])
        for row in isql(database, "SELECT P.PLAST, COUNT(*) FROM PATFILE P JOIN PATFILEDAILY D "
                                  "ON D.PAT_IDX = P.PAT_IDX GROUP BY P.PLAST;\n"):
            lines[row[0]] = lines.get(row[0], 0) + int(row[1])
    imported = 0
    for name, (last, codes, _) in sorted(expected.items()):
        want = 1 if codes else 0
        imported += want
        if patients.get(last, 0) != want:
            failures.append("%s: %d patients over both databases, expected %d"
                            % (name, patients.get(last, 0), want))
        if lines.get(last, 0) != codes:
            failures.append("%s: %d procedure lines, expected %d" % (name, lines.get(last, 0),
                                                                     codes))

    print("shared-folder import test: seed %d, %d rounds of %d files (%d imported, %d rejected), "
          "%d importers, %d kills, %d runs, %.1f s; patients per importer %s"
          % (seed, rounds, args.files, imported, len(expected) - imported, IMPORTERS, kills,
             runs, took, per_importer))
    return finish(failures, work, args.keep)


if __name__ == "__main__":
    sys.exit(main())
