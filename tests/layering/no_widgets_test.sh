#!/usr/bin/env bash
# Usage: no_widgets_test.sh LINKS_FILE KESTROVA_CLI
# LINKS_FILE has one line per operation library: "name: what it links".
set -euo pipefail
links="$1" cli="$2"
status=0
count=$(grep -c ':' "$links")
if ((count < 10)); then
  echo "layering: only $count libraries listed in $links"
  exit 1
fi
while IFS= read -r line; do
  name="${line%%:*}"
  if grep -Eq '(Qt6::Widgets|Qt6::PrintSupport|kestrova_platform_widgets|_windows( |$))' <<<"${line#*:}"; then
    echo "layering: $name links widgets: ${line#*:}"
    status=1
  fi
done <"$links"
if readelf -d "$cli" | grep -Eq 'libQt6(Widgets|PrintSupport)'; then
  echo "layering: kestrova-cli needs Qt Widgets:"
  readelf -d "$cli" | grep NEEDED
  status=1
fi
((status == 0)) && echo "layering: $count operation libraries and kestrova-cli link no Qt Widgets"
exit $status
