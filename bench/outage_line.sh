#!/usr/bin/env bash
# The complaint register's subscriber search at 1,000,000 subscribers (as many
# complaints, 10,000 outages) with its outage line, against the same search
# without the line. Medians of 400 searches by id spread over the table, page
# cache warm. Target: time ratio <= 1.2.
#   bench/outage_line.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target outage_line zelcrm-admin >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db="$work/bench.db"
"$build/tools/admin/zelcrm-admin" seed-synthetic "$db" --subscribers 1000000 \
  --complaints 1000000 --outages 10000 >/dev/null
# The offscreen platform's chatter goes to a file, shown only on failure.
QT_QPA_PLATFORM=offscreen "$build/bench/outage_line" "$db" 400 2> "$work/err" ||
  { cat "$work/err" >&2; exit 1; }
