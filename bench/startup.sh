#!/usr/bin/env bash
# Start-up of the client to its login window against a bare Qt Widgets window
# with the same controls (bench/minimal_window), on a virtual X display
# (Xvfb): the time from starting the process until its window is mapped, as
# the X server tells it (MapNotify on the root window, watched with xev), and
# the resident memory (VmRSS) at that moment. RUNS runs each, taking turns;
# medians. Then the first page on the ONU screen after start
# (bench/first_page, a page from a local HTTP server), medians of 3.
# Targets: time ratio <= 1.5; resident memory at the login window <= 50 MB.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]
#
# BEFORE=DIR: a folder holding zelcrm and first_page built from an earlier
# commit; they run in turns with the current ones and are printed beside.
# Needs Xvfb, xev and xprop (scripts/setup installs xvfb and x11-utils).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-7}"
before="${BEFORE:-}"
cmake --build "$build" --target zelcrm zelcrm-admin minimal_window first_page >/dev/null
client="$build/src/app/zelcrm"
minimal="$build/bench/minimal_window"

. tests/support/demo_display.sh
demo_display "$build/tools/admin/zelcrm-admin" .
# Chromium's sandbox cannot run as root; the GPU process of a virtual display
# is software either way.
export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu" QTWEBENGINE_DISABLE_SANDBOX=1
# first_page is not beside the module, as the client is.
ZELCRM_WEBENGINE_MODULE="$(cd "$build" && pwd)/src/app/zelcrm-webengine.so"
export ZELCRM_WEBENGINE_MODULE

# Every window mapped on the display, one event per line as it happens.
coproc XEV { exec stdbuf -oL xev -root -event substructure 2>/dev/null; }
pids+=("$XEV_PID")
sleep 0.5

# Starts the program, waits until a top-level window of its own is mapped and
# prints "milliseconds kilobytes" (time to the map, VmRSS then).
map_time() {
  local start=$EPOCHREALTIME line window mapped rss
  "$@" >>"$work/programs.log" 2>&1 &
  local pid=$!
  while IFS= read -r -t 60 -u "${XEV[0]}" line; do
    [[ $line == MapNotify* ]] || continue
    mapped=$EPOCHREALTIME
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
    IFS= read -r -t 5 -u "${XEV[0]}" line
    window=$(sed -n 's/.* window \(0x[0-9a-f]*\), override NO.*/\1/p' <<<"$line")
    [ -n "$window" ] || continue
    xprop -id "$window" _NET_WM_PID | grep -q " = $pid\$" || continue
    kill "$pid"; wait "$pid" 2>/dev/null || true
    echo "$(bc <<<"($mapped - $start) * 1000") $rss"
    return 0
  done
  kill "$pid" 2>/dev/null || true
  echo "no window mapped: $*" >&2
  tail -20 "$work/programs.log" >&2
  exit 1
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

targets=(minimal client)
[ -n "$before" ] && targets+=(before)
command_of() {
  case $1 in
    minimal) echo "$minimal" ;;
    client) echo "$client --config $work/demo.ini" ;;
    before) echo "$before/zelcrm --config $work/demo.ini" ;;
  esac
}
map_time $(command_of client) >/dev/null # warm the page cache
map_time $(command_of minimal) >/dev/null
for i in $(seq "$runs"); do
  for k in "${!targets[@]}"; do
    t=${targets[$(((i + k) % ${#targets[@]}))]}
    map_time $(command_of "$t") >>"$work/$t.runs"
  done
done
declare -A ms rss
for t in "${targets[@]}"; do
  ms[$t]=$(cut -d' ' -f1 "$work/$t.runs" | median)
  rss[$t]=$(cut -d' ' -f2 "$work/$t.runs" | median)
  printf '%-8s window mapped after %.1f ms, resident %.1f MB (medians of %d)\n' "$t" "${ms[$t]}" \
    "$(bc -l <<<"${rss[$t]} / 1024")" "$runs"
done
printf 'ratio: %.2f (target <= 1.5)\n' "$(bc -l <<<"${ms[client]} / ${ms[minimal]}")"
printf 'resident: %.1f MB (target <= 50)\n' "$(bc -l <<<"${rss[client]} / 1024")"
[ -n "$before" ] &&
  printf 'before: ratio %.2f, resident %.1f MB\n' "$(bc -l <<<"${ms[before]} / ${ms[minimal]}")" \
    "$(bc -l <<<"${rss[before]} / 1024")"

# The first page on the ONU screen, served from a folder on loopback.
mkdir "$work/site"
printf '<html><body><form><input name="User"></form><p>ONU ONLINE</p></body></html>\n' \
  >"$work/site/onu.html"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$work/site" >"$work/http.log" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/http.log" | head -1)
  [ -n "$port" ] && break
  sleep 0.1
done
url="http://127.0.0.1:$port/onu.html"
pages=(now)
[ -n "$before" ] && pages+=(before)
for i in 1 2 3; do
  for k in "${!pages[@]}"; do
    p=${pages[$(((i + k) % ${#pages[@]}))]}
    program="$build/bench/first_page"
    [ "$p" = before ] && program="$before/first_page"
    ZEL_BENCH_LAUNCHED=$EPOCHREALTIME "$program" "$work/zelcrm.db" "$url" >"$work/page.out" \
      2>>"$work/programs.log" || { tail -20 "$work/programs.log" >&2; exit 1; }
    awk '/^page_ms/ {print $2}' "$work/page.out" >>"$work/$p.page"
    awk '/^since_launch_ms/ {print $2}' "$work/page.out" >>"$work/$p.launch"
  done
done
for p in "${pages[@]}"; do
  printf 'first page (%s): navigateAndWait %.0f ms, %.0f ms after launch (medians of 3)\n' "$p" \
    "$(median <"$work/$p.page")" "$(median <"$work/$p.launch")"
done
