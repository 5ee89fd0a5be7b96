#!/usr/bin/env bash
# Runs one libFuzzer target for a given time under AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer, from its seed corpus
# (fuzz/corpus/NAME) and dictionary (fuzz/NAME.dict) when it has them.
# Builds the target first in build-fuzz/ (clang, -DKESTROVA_FUZZ=ON).
#   fuzz/run.sh TARGET SECONDS [libFuzzer options...]
#   fuzz/run.sh fuzz_reply 3600
# Targets: the fuzz/fuzz_*.cpp files (fuzz_dataset, fuzz_hl7, fuzz_hl7_file,
# fuzz_label_lists, fuzz_reply, fuzz_script). What a run finds is kept in
# build-fuzz/corpus/TARGET for the next run; an input that crashes, leaks
# or runs longer than 10 seconds lands in build-fuzz/findings/TARGET/ and
# the script exits non-zero. The last lines give the executions per second.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
target="${1:?usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]}"
seconds="${2:?usage: fuzz/run.sh TARGET SECONDS [libFuzzer options...]}"
shift 2

[[ -f "$ROOT/fuzz/$target.cpp" ]] || { echo "no fuzz target $target" >&2; exit 2; }
if [[ ! -f "$BUILD/build.ninja" ]]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTROVA_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
fi
cmake --build "$BUILD" --target "$target"

# fuzz_hl7_file shares the seeds and words of fuzz_hl7
name="${target#fuzz_}"
[[ -d "$ROOT/fuzz/corpus/$name" || -f "$ROOT/fuzz/$name.dict" ]] || name="${name%_*}"
seeds="$ROOT/fuzz/corpus/$name"
corpus="$BUILD/corpus/$target"
findings="$BUILD/findings/$target"
mkdir -p "$corpus" "$findings"
# The sanitizers' own bookkeeping grows over a long run (the HL7 targets
# pass 1 GB within ten minutes), so the process may use 4 GB in all; a
# single allocation past 2 GB still counts as a fault.
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -malloc_limit_mb=2048
  -print_final_stats=1 -artifact_prefix="$findings/")
[[ -f "$ROOT/fuzz/$name.dict" ]] && options+=(-dict="$ROOT/fuzz/$name.dict")
dirs=("$corpus")
[[ -d "$seeds" ]] && dirs+=("$seeds")

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
cd "$BUILD"
"$BUILD/fuzz/$target" "${options[@]}" "$@" "${dirs[@]}"
