#!/usr/bin/env bash
# Sets up the machine, builds, starts what the tests need and runs every
# test. Exits non-zero on any failure.
# Each scripts/test.d/*.sh is sourced in name order before the tests run: it
# starts one piece of the test rig (a CUPS server, the laboratory simulator's
# certificates, a proxy), exports what the tests need to find it and appends
# its clean-up to the CLEANUP array.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh" "$BUILD"

export KESTROVA_ROOT="$ROOT" KESTROVA_BUILD="$BUILD"
export RIG_DIR="$BUILD/rig"
mkdir -p "$RIG_DIR"
CLEANUP=()
cleanup() { for ((i=${#CLEANUP[@]}-1; i>=0; i--)); do eval "${CLEANUP[$i]}" || true; done; }
trap cleanup EXIT
# A fresh folder for the piece of the rig NAME, in RIG_PART_DIR. Run as
# root, cupsd runs its jobs as lp and tinyproxy runs as nobody; they cannot
# reach a folder below a private one such as /root, where a clone may lie.
# As root the folder is therefore made under /tmp, linked from
# $RIG_DIR/NAME and removed at the end; otherwise it is $RIG_DIR/NAME.
rig_part_dir() {
  rm -rf "${RIG_DIR:?}/$1"
  if [[ $(id -u) -ne 0 ]]; then
    RIG_PART_DIR="$RIG_DIR/$1"
    mkdir -p "$RIG_PART_DIR"
    return
  fi
  RIG_PART_DIR="$(mktemp -d "/tmp/kestrova-rig-$1.XXXXXX")"
  chmod 755 "$RIG_PART_DIR"
  ln -s "$RIG_PART_DIR" "$RIG_DIR/$1"
  CLEANUP+=("rm -rf '$RIG_PART_DIR'")
}
# A loopback port nobody listens on, for the pieces of the rig.
rig_free_port() {
  local port
  for _ in $(seq 100); do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
  done
  echo "$port"
}

for part in "$ROOT"/scripts/test.d/*.sh; do
  [[ -e "$part" ]] || continue
  echo "test rig: $(basename "$part")"
  # shellcheck source=/dev/null
  source "$part"
done

export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure -j "$(nproc)" --timeout 300 "$@"

# The readers of outside input (HL7 messages, script texts, dataset
# documents) once more under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer.
SANITIZE_BUILD="${KESTROVA_SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
cmake -S "$ROOT" -B "$SANITIZE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKESTROVA_SANITIZE=ON -DKESTROVA_BENCH=OFF >/dev/null
sanitized=(import/hl7/kestrova_hl7_tests script/kestrova_script_tests platform/data/test_platform_data)
cmake --build "$SANITIZE_BUILD" --target "${sanitized[@]##*/}"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for t in "${sanitized[@]}"; do
  echo "sanitizer run: $t"
  "$SANITIZE_BUILD/tests/$t" --gtest_brief=1
done
