#!/usr/bin/env bash
# Sets up the machine, builds, starts what the tests need (the test rig,
# scripts/rig.sh) and runs every test. Exits non-zero on any failure.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KESTROVA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/setup.sh" "$BUILD"

export KESTROVA_ROOT="$ROOT" KESTROVA_BUILD="$BUILD"
# shellcheck source=rig.sh
source "$ROOT/scripts/rig.sh"

export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
# the screenshots of the documentation are taken on demand (scripts/screenshots.sh)
ctest --output-on-failure -j "$(nproc)" --timeout 300 -LE '^kestrova_screenshots$' "$@"

# The readers of outside input (HL7 messages, script texts, dataset
# documents, the web service's replies) once more under AddressSanitizer,
# LeakSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD="${KESTROVA_SANITIZE_BUILD_DIR:-$ROOT/build-sanitize}"
cmake -S "$ROOT" -B "$SANITIZE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKESTROVA_SANITIZE=ON -DKESTROVA_BENCH=OFF >/dev/null
sanitized=(app/hl7/kestrova_hl7_tests script/kestrova_script_tests platform/data/test_platform_data
  platform/net/test_platform_net)
cmake --build "$SANITIZE_BUILD" --target "${sanitized[@]##*/}"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
for t in "${sanitized[@]}"; do
  echo "sanitizer run: $t"
  "$SANITIZE_BUILD/tests/$t" --gtest_brief=1
done
