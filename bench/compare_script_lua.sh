#!/bin/bash
# Side by side: the script engine's ApplyRule with the default rules of the
# HL7 import (bench_script) and the same rules and rule evaluator in
# lua5.4 (script_rules.lua), in one run on the same machine. Prints both
# rates and their ratio.
#   bench/compare_script_lua.sh [BUILD_DIR]     (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
bench="$build/bench/bench_script"
[ -x "$bench" ] || { echo "no $bench: build the target bench_script first" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed" >&2; exit 1; }

ours=$("$bench" --benchmark_filter='^BM_ApplyRule$' --benchmark_min_time=3 \
        --benchmark_format=json 2>/dev/null |
       /usr/bin/python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print(round(b["iterations"]/(b["cpu_time"]*b["iterations"]*1e-9)))')
lua=$(lua5.4 "$here/script_rules.lua" 3 | awk '{print $NF}')
echo "script engine ApplyRule evaluations/s (CPU time): $ours"
echo "lua5.4 same rules, evaluations/s (CPU time):     $lua"
/usr/bin/python3 -c "print('ratio lua5.4 / engine: %.2f (goal: at most 3)' % ($lua / $ours))"
