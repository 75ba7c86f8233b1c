#!/usr/bin/env bash
# The real program built with damaged descriptions of its window, in a real X server with a window
# manager: each damaged one ends in the start-up error box and exit code 1, a description with a
# byte order mark and Windows line ends opens the ordinary window. Usage:
#   DamagedDescriptions.sh SCREENSHOT_DIR PROGRAM EXPECTED [PROGRAM EXPECTED ...]
# where EXPECTED is "error" or "window".
set -euo pipefail
shots=$1
shift
# shellcheck source=../support/XServer.sh
source "$(dirname "$0")/../support/XServer.sh"

start_x_server

# Types Return until the program PID has ended.
answer() {
  xdotool key Return 2>/dev/null || true
  sleep 0.2
  ! kill -0 "$1" 2>/dev/null
}

mkdir -p "$shots"
while [ $# -ge 2 ]; do
  program=$1 expected=$2
  shift 2
  name=$(basename "$program")
  "$program" >"$work/$name.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  if [ "$expected" = error ]; then
    wait_for xdotool search --onlyvisible --name '^Application Error$' || fail "$name: no error box"
    box=$(xdotool search --onlyvisible --name '^Application Error$' | head -n 1)
    import -display "$DISPLAY" -window root "$shots/$name.png"
    # The box's OK button has the focus: Return, typed as a user types it, answers it.
    wait_for is_active_window "$box" || fail "$name: the error box was never activated"
    wait_for answer "$pid" || fail "$name: the error box did not close on Return"
    want=1
  else
    wait_for xdotool search --onlyvisible --name '^Form1$' || fail "$name: the window did not appear"
    import -display "$DISPLAY" -window root "$shots/$name.png"
    wmctrl -c Form1
    want=0
  fi
  status=0
  wait "$pid" || status=$?
  [ "$status" = "$want" ] || fail "$name ended with exit code $status, not $want"
  echo "$name: $expected, exit code $status"
done
