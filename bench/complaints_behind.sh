#!/usr/bin/env bash
# The SLA board's opening on 1,000,000 complaints and 10,000 outages, with
# and without counting the complaints behind each outage it shows (through
# the subscriber mapping, from down time to up time or now). One run each
# after a warm-up: on the seeded data one opening with the counts takes
# minutes. Target: time ratio <= 1.5.
#   bench/complaints_behind.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target complaints_behind zelcrm-admin >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db="$work/bench.db"
"$build/tools/admin/zelcrm-admin" seed-synthetic "$db" --subscribers 1000000 \
  --complaints 1000000 --outages 10000 >/dev/null
# The offscreen platform's chatter goes to a file, shown only on failure.
QT_QPA_PLATFORM=offscreen "$build/bench/complaints_behind" "$db" 1 2> "$work/err" ||
  { cat "$work/err" >&2; exit 1; }
