# Sourced by the scripts that run the client on a virtual X display: a
# workspace with the demo databases and configuration ($work/demo.ini), an
# Xvfb display exported as DISPLAY, and everything started (the pids array)
# stopped and the workspace removed on exit.
#   demo_display ZELCRM_ADMIN SOURCE_DIR
demo_display() {
  local admin=$1 source=$2
  work=$(mktemp -d)
  pids=()
  trap demo_display_cleanup EXIT
  "$admin" init-db "$work/zelcrm.db" --demo >/dev/null
  "$admin" init-db "$work/secondary.db" --demo >/dev/null
  (umask 077; sed -e "s|@DATA@|$work|g" "$source/etc/zelcrm.demo.ini" >"$work/demo.ini")
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
  unset QT_QPA_PLATFORM
}

demo_display_cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
