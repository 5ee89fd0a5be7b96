#!/bin/bash
# Side by side: the script engine's ApplyRule with the default rules of the
# HL7 import (bench_script) and the same rules and rule evaluator in
# lua5.4 (script_rules.lua), on the same machine. The two sides run in turn,
# RUNS times each, so that a change in the machine's load touches both; each
# side's figure is the median of its runs, in evaluations per second of CPU
# time. Prints every run, both medians and their ratio.
#   bench/compare_script_lua.sh [BUILD_DIR] [RUNS] [SECONDS]
#     BUILD_DIR  default: build;  RUNS  runs of each side, at least 5 (default 5)
#     SECONDS    length of one run (default 2)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
runs="${2:-5}"
seconds="${3:-2}"
bench="$build/bench/bench_script"
[ -x "$bench" ] || { echo "no $bench: build the target bench_script first" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed" >&2; exit 1; }
((runs >= 5)) || { echo "at least 5 runs of each side" >&2; exit 1; }

# evaluations per second of CPU time of one BM_ApplyRule run, whatever time
# unit the benchmark reports in
ours_once() {
  "$bench" --benchmark_filter='^BM_ApplyRule$' --benchmark_min_time="$seconds" \
    --benchmark_format=json 2>/dev/null |
    /usr/bin/python3 -c '
import json, sys
b = json.load(sys.stdin)["benchmarks"][0]
seconds = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
print(round(1 / (b["cpu_time"] * seconds)))'
}

lua_once() {
  lua5.4 "$here/script_rules.lua" "$seconds" | awk '{print $NF}'
}

ours=()
lua=()
for ((i = 1; i <= runs; i++)); do
  ours+=("$(ours_once)")
  lua+=("$(lua_once)")
  echo "run $i: script engine ${ours[-1]}/s, lua5.4 ${lua[-1]}/s"
done

/usr/bin/python3 - "${ours[*]}" "${lua[*]}" <<'PY'
import statistics, sys
ours = statistics.median(float(x) for x in sys.argv[1].split())
lua = statistics.median(float(x) for x in sys.argv[2].split())
print("script engine ApplyRule evaluations/s (CPU time, median): %.0f" % ours)
print("lua5.4 same rules, evaluations/s (CPU time, median):     %.0f" % lua)
print("ratio lua5.4 / engine: %.2f (goal: at most 3)" % (lua / ours))
PY
