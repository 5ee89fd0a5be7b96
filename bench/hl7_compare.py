#!/usr/bin/python3
"""Side-by-side timing of the HL7 parser and Debian's python3-hl7.

Runs bench_hl7 (Google Benchmark) on the ORM^O01 messages of bench/data and,
in the same run, times python3-hl7's bare parse (hl7.parse) of the same
files, then prints the medians and their ratios:

  import   Load of the order file, parse file written, and the 25 lookups
           of the order import's default field map (16 keys, 9 observations)
  parse    the bare parse of the message text into the parse text

Usage: bench/hl7_compare.py [BENCH_BINARY] [--repetitions N]
The binary defaults to $KESTROVA_BUILD/bench/bench_hl7, else build/bench/bench_hl7.
Exits 1 when the 40-segment import takes more than 60 us of the benchmark
thread's CPU time (median): the wall-clock figure, printed beside it, grows
with whatever else the machine runs. python3-hl7's figures are context: its
bare parse does less than the import (no parse file, no lookups).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import timeit

import hl7  # Debian package python3-hl7

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZES = (10, 40, 200)
TARGET_US = 60.0


def bench_medians(binary, repetitions):
    out = subprocess.run(
        [binary, "--benchmark_filter=^BM_Hl7(Import|ParseText)/",
         "--benchmark_repetitions=%d" % repetitions,
         "--benchmark_report_aggregates_only=true", "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    medians = {}
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name, size = b["run_name"].split("/")[:2]
        unit = scale[b["time_unit"]]
        medians[(name, int(size))] = (b["real_time"] * unit, b["cpu_time"] * unit)
    return medians


def python_median(text, repetitions):
    timer = timeit.Timer(lambda: hl7.parse(text))
    number, _ = timer.autorange()
    runs = timer.repeat(repeat=repetitions, number=number)
    return statistics.median(runs) / number * 1e6


def main():
    default = os.path.join(os.environ.get("KESTROVA_BUILD", os.path.join(ROOT, "build")),
                           "bench", "bench_hl7")
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("binary", nargs="?", default=default)
    ap.add_argument("--repetitions", type=int, default=15)
    args = ap.parse_args()

    medians = bench_medians(args.binary, args.repetitions)
    print("median times in microseconds, %d repetitions each; load average %.1f on %d cores"
          % (args.repetitions, os.getloadavg()[0], os.cpu_count()))
    print("(import cpu: the benchmark thread's own processor time, which other")
    print(" work on a busy machine does not inflate)")
    print("%-9s %10s %11s %10s %14s %13s %12s" %
          ("segments", "import", "import cpu", "parse", "python3-hl7", "ratio import",
           "ratio parse"))
    ok = True
    for size in SIZES:
        path = os.path.join(ROOT, "bench", "data", "orm_%d.hl7" % size)
        with open(path, encoding="latin-1", newline="") as f:
            text = f.read()
        py = python_median(text, args.repetitions)
        imp, imp_cpu = medians[("BM_Hl7Import", size)]
        parse = medians[("BM_Hl7ParseText", size)][0]
        print("%-9d %10.1f %11.1f %10.1f %14.1f %12.1fx %11.1fx" %
              (size, imp, imp_cpu, parse, py, py / imp, py / parse))
        if size == 40:
            ok = imp_cpu <= TARGET_US
            print_40 = (imp_cpu, py / imp)
    imp40, ratio40 = print_40
    print("40 segments: import median %.1f us of CPU time (target <= %.0f): %s;"
          " python3-hl7's bare parse takes %.1fx as long" %
          (imp40, TARGET_US, "met" if ok else "NOT met", ratio40))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
