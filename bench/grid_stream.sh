#!/usr/bin/env bash
# Choosing "CLOSED" on the open-complaint board at 1,000,000 complaints (about
# 980,000 closed) against the same at 1,000: the time until the first rows
# are painted (and until the caption gives their count, which follows
# them), the longest the UI stood still while the rest loaded, the
# time until the whole answer was in against `sqlite3 -csv` printing the same
# ordered answer, and the peak memory against the 595 MB the board took for
# this answer when it bound it whole. Medians of five runs each, taking turns,
# after a warm-up of each.
#   bench/grid_stream.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target grid_stream zelcrm-admin >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
big="$work/big.db"
small="$work/small.db"
"$build/tools/admin/zelcrm-admin" seed-synthetic "$big" --subscribers 100000 --complaints 1000000 >/dev/null
"$build/tools/admin/zelcrm-admin" seed-synthetic "$small" --subscribers 1000 --complaints 1000 >/dev/null
query="select * from complain where Status='CLOSED' order by pending desc"

. bench/screen_timing.sh

board() {
  QT_QPA_PLATFORM=offscreen "$build/bench/grid_stream" "$1" CLOSED 2> "$work/err" ||
    { cat "$work/err" >&2; return 1; }
}

sqlite3 -csv "$big" "$query" > /dev/null
board "$small" > /dev/null
board "$big" > /dev/null
: > "$work/csv"; : > "$work/small"; : > "$work/big"
for _ in 1 2 3 4 5; do
  command_seconds sqlite3 -csv "$big" "$query" >> "$work/csv"
  board "$small" >> "$work/small"
  board "$big" >> "$work/big"
done

field() { awk -v name="$1" '{ for (i = 1; i < NF; i++) if ($i == name) print $(i + 1) }' "$2" | median; }
awk -v rows="$(field rows "$work/big")" -v count="$(field count "$work/big")" \
    -v small_rows="$(field rows "$work/small")" \
    -v first_small="$(field first_ms "$work/small")" -v first_big="$(field first_ms "$work/big")" \
    -v counted="$(field count_ms "$work/big")" -v still="$(field still_ms "$work/big")" \
    -v whole="$(field whole_s "$work/big")" -v csv="$(median < "$work/csv")" \
    -v peak="$(field peak_mb "$work/big")" 'BEGIN {
  printf "closed complaints: %d of 1000000 (count shown %d); %d of 1000\n", rows, count, small_rows
  printf "first rows painted: %.1f ms at 1,000,000, %.1f ms at 1,000   ratio: %.2f (target <= 1.5)\n",
         first_big, first_small, first_big / first_small
  printf "count in the caption: %.1f ms after the choice at 1,000,000\n", counted
  printf "longest UI pause while loading: %.1f ms   ratio: %.2f (target <= 1)\n", still, still / 100
  printf "whole answer: %.2f s   sqlite3 -csv: %.2f s   ratio: %.2f (target <= 1.5)\n",
         whole, csv, whole / csv
  printf "peak memory: %.1f MB   before: 595 MB   ratio: %.2f (target <= 1)\n", peak, peak / 595
}'
