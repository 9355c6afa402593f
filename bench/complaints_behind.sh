#!/usr/bin/env bash
# The SLA board's opening with its complaints-behind table on 1,000,000
# complaints and 10,000 outages, against the same network and outages with
# no complaints. Target: time ratio <= 1.5.
#   bench/complaints_behind.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target complaints_behind zelcrm-admin >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for complaints in 1000000 0; do
  "$build/tools/admin/zelcrm-admin" seed-synthetic "$work/c$complaints.db" \
    --subscribers 1000000 --complaints "$complaints" --outages 10000 >/dev/null
done
# The offscreen platform's chatter goes to a file, shown only on failure.
QT_QPA_PLATFORM=offscreen "$build/bench/complaints_behind" "$work/c1000000.db" "$work/c0.db" 3 \
  2> "$work/err" || { cat "$work/err" >&2; exit 1; }
