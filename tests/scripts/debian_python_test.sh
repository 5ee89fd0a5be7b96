#!/usr/bin/env bash
# Every Python helper runs under Debian's /usr/bin/python3, whose packages
# (python3-hl7, python3-zxing-cpp, numpy) the project installs; a python3
# found first on PATH may be another installation without them.
#   debian_python_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
ROOT="$1"
fail=0
cd "$ROOT"

while IFS= read -r script; do
  if [[ "$(head -n1 "$script")" != "#!/usr/bin/python3" ]]; then
    echo "FAIL: $script does not start with #!/usr/bin/python3"
    fail=1
  fi
done < <(git ls-files '*.py' 2>/dev/null || find . -name '*.py' -not -path './build*')

# shell scripts, CMake files and sources that start "python3" from PATH
if grep -nE '(^|[^/[:alnum:]_-])python3 ' --include='*.sh' --include='*.cmake' \
  --include='CMakeLists.txt' --include='*.cpp' --include='*.h' --exclude=debian_python_test.sh \
  -r scripts tools bench tests src \
  | grep -vE '^[^:]+:[0-9]+:\s*#'; then
  echo "FAIL: the lines above start python3 from PATH; call /usr/bin/python3"
  fail=1
fi

# with a python3 first on PATH that is not Debian's, the helpers still work
fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT
printf '#!/bin/sh\necho "not Debian python" >&2\nexit 97\n' >"$fake/python3"
chmod +x "$fake/python3"
for helper in bench/hl7_compare.py; do
  if ! PATH="$fake:$PATH" "./$helper" --help >/dev/null; then
    echo "FAIL: $helper --help fails with another python3 first on PATH"
    fail=1
  fi
done
exit $fail
