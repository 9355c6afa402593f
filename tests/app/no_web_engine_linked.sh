#!/usr/bin/env bash
# The programs start without Chromium: no NEEDED entry of theirs names Qt
# WebEngine, nor Qt Quick or QML, which only the engine would bring. The
# engine module, which the client loads with its first page, is the one that
# needs them (which also shows that readelf reads what is looked for).
#   no_web_engine_linked.sh MODULE PROGRAM...
set -euo pipefail
module=$1
shift

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p'; }
engine='^libQt6(WebEngine|Quick|Qml)'

status=0
for program in "$@"; do
  [ -n "$(needed "$program")" ] || { echo "FAIL: readelf finds no NEEDED entry in $program"; exit 1; }
  linked=$(needed "$program" | grep -E "$engine" || true)
  if [ -n "$linked" ]; then
    echo "FAIL: $(basename "$program") links" $linked
    status=1
  fi
done
needed "$module" | grep -qx 'libQt6WebEngineWidgets.so.6' ||
  { echo "FAIL: $(basename "$module") does not link Qt WebEngine"; status=1; }
exit $status
