#!/usr/bin/env bash
# The NOC report's per-day chart for a year at 1,000,000 complaints: the one
# aggregate, the bars and a paint of the view offscreen (bench/noc_chart),
# against the sqlite3 shell running the same aggregate alone (its own
# ".timer", so neither side counts a process start). Medians of seven runs
# each after a warm-up, page cache warm; the shell's runs come before and
# after the chart's, so a load that changes meanwhile weighs on both.
# Target: ratio <= 1.5.
#   bench/noc_chart.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake --build "$build" --target noc_chart zelcrm-admin >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db="$work/bench.db"
"$build/tools/admin/zelcrm-admin" seed-synthetic "$db" --subscribers 100000 --complaints 1000000 >/dev/null
# The synthetic complaints run to the end of June 2024: the last year of them.
start="1-Jul-23 12:0 AM"
end="30-Jun-24 11:59 PM"

chart() {
  QT_QPA_PLATFORM=offscreen "$build/bench/noc_chart" "$db" "$start" "$end" "$@" 2> "$work/err" ||
    { cat "$work/err" >&2; return 1; }
}
chart --sql > "$work/query.sql"
median() { sort -g | awk '{ v[NR] = $1 } END { print (v[int((NR + 1) / 2)] + v[int(NR / 2) + 1]) / 2 }'; }
# Milliseconds of each run of the aggregate in the shell, after one warm-up.
shell_runs() {
  { echo ".timer on"; for _ in $(seq 0 "$1"); do cat "$work/query.sql"; done; } |
    sqlite3 "$db" 2>/dev/null | awk '/^Run Time/ { print $4 * 1000 }' | tail -n +2
}
shell_runs 7 > "$work/shell"
chart 7 > "$work/chart"
shell_runs 7 >> "$work/shell"

shell_ms=$(median < "$work/shell")
chart_ms=$(awk '{ print $6 }' "$work/chart")
echo "period: $start to $end ($(awk '{ print $2 }' "$work/chart") days, $(awk '{ print $4 }' "$work/chart") complaints logged)"
awk -v shell="$shell_ms" -v chart="$chart_ms" 'BEGIN {
  printf "sqlite3 aggregate: %.1f ms   per-day chart (query, bars, paint): %.1f ms   ratio: %.2f (target <= 1.5)\n",
         shell, chart, chart / shell
}'
