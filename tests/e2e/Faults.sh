#!/usr/bin/env bash
# Faults of the program's surroundings, each tried on the real program in a real X server with a
# window manager and a session bus. Every case has a time bound, so that a program that freezes
# or never ends fails the case instead of hanging the run. Usage: Faults.sh PROGRAM
set -euo pipefail
program=$1
source "$(dirname "$0")/../support/XServer.sh"

start_x_server

# Ends the program PID if it is still running after SECONDS; gives its exit code, or "running".
status_within() {
  local pid=$1 seconds=$2 status=0
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo running
    return
  fi
  wait "$pid" || status=$?
  echo "$status"
}

# The window destroyed by another client of the display, as xdotool's windowclose or a session
# manager does it: the program ends as if it had been closed.
destroy_window() {
  python3 - "$1" <<'PYTHON'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = x11.XOpenDisplay(None)
x11.XDestroyWindow(ctypes.c_void_p(display), ctypes.c_ulong(int(sys.argv[1])))
x11.XSync(ctypes.c_void_p(display), 0)
PYTHON
}
"$program" >"$work/destroyed.log" 2>&1 &
pid=$!
pids+=("$pid")
find_main_window
destroy_window "$window"
status=$(status_within "$pid" 5)
[ "$status" = 0 ] || fail "the window destroyed from outside: the program ended with '$status', not 0 within 5 s"
echo "window destroyed from outside: exit code 0"
