#!/usr/bin/env bash
# Faults of the program's surroundings, each tried on the real program in a real X server with a
# window manager and a session bus. Every case has a time bound, so that a program that freezes
# or never ends fails the case instead of hanging the run. Usage: Faults.sh PROGRAM
set -euo pipefail
program=$1
# shellcheck source=../support/XServer.sh
source "$(dirname "$0")/../support/XServer.sh"

start_x_server

# Sets $status to the exit code of the program PID once it has ended, or to "running" (and ends
# it) when it still runs after SECONDS.
status_within() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  status=0
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    status=running
    return
  fi
  wait "$pid" || status=$?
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
status_within "$pid" 5
[ "$status" = 0 ] || fail "the window destroyed from outside: the program ended with '$status', not 0 within 5 s"
echo "window destroyed from outside: exit code 0"

# Few file descriptors. Limits that leave too few even when the program raises its soft limit to
# the hard one end the start in one line with exit code 1, before the window system starts (it
# crashed or froze); a low soft limit under a high hard one is raised, and the window works.
# The sanitizers' run-time holds descriptors of its own and needs a pipe to check memory, so
# under them the lowest limits are theirs, not the program's.
lowest=5
if ldd "$program" | grep -q 'libasan\|libubsan'; then lowest=8; fi
for limit in $(seq "$lowest" 16); do
  status=0
  output=$(timeout 10 bash -c "ulimit -n $limit; exec \"\$0\"" "$program" 2>&1) || status=$?
  [ "$status" = 1 ] || fail "ulimit -n $limit: exit code $status, not 1: $output"
  [[ $output == "Application Error: EOutOfResources: Too few file descriptors: "*" (ulimit -n)." ]] \
    || fail "ulimit -n $limit: not the one line on descriptors: $output"
done
echo "ulimit -n $lowest to 16: one line, exit code 1"
bash -c 'ulimit -Sn 16 && ulimit -Hn 4096 && exec "$0"' "$program" >"$work/soft-limit.log" 2>&1 &
pid=$!
pids+=("$pid")
find_main_window "the program under a soft limit of 16"
for _ in 1 2 3; do xdotool key --window "$window" Return Down; sleep 0.3; done
kill -0 "$pid" 2>/dev/null || fail "under a soft limit of 16 the program ended after Return"
xdotool search --name '^Form1$' >/dev/null || fail "under a soft limit of 16 the window is gone"
wmctrl -c Form1
status_within "$pid" 5
[ "$status" = 0 ] || fail "under a soft limit of 16 the program ended with '$status', not 0"
echo "soft limit 16 under a hard limit of 4096: the window works, exit code 0"

# Peers that take the connection and never answer: a session bus, an accessibility bus and an X
# server, each a socket of its own here. Without a bound each held the start for ever.
silent_peer() {
  python3 -c '
import socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(64)
held = []
while True:
    held.append(server.accept()[0])
' "$1" &
  pids+=($!)
  wait_for test -S "$1" || fail "the silent peer at $1 did not start"
}
silent_peer "$work/silent-bus"
for variable in DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS; do
  env "$variable=unix:path=$work/silent-bus" "$program" >"$work/$variable.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  started=$SECONDS
  for _ in $(seq 50); do xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1 && break; sleep 0.1; done
  xdotool search --onlyvisible --name '^Form1$' >/dev/null 2>&1 || fail "$variable silent: no window within 5 s"
  wmctrl -c Form1
  status_within "$pid" 5
  [ "$status" = 0 ] || fail "$variable silent: the program ended with '$status', not 0"
  grep -q "^brightcolours: warning: the .* bus at unix:path=$work/silent-bus does not answer; the program starts without it" \
    "$work/$variable.log" || fail "$variable silent: no warning line"
  echo "$variable silent: the window after $((SECONDS - started)) s without the bus, a warning, exit code 0"
done
display=99
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
silent_peer "/tmp/.X11-unix/X$display"
cleanup_more() { rm -f "/tmp/.X11-unix/X$display"; }
status=0
output=$(DISPLAY=":$display" timeout 45 "$program" 2>&1) || status=$?
[ "$status" = 1 ] || fail "a silent X server: exit code $status, not 1: $output"
[ "$output" = "Application Error: EDisplayError: No display answered within 30 s: DISPLAY=:$display." ] \
  || fail "a silent X server: not the one line: $output"
echo "a silent X server: one line, exit code 1"

# Memory that runs out once the window is up: no new thread can be made. Qt's painting splits
# large fills among threads that its pool ends after 30 s idle and makes again at the next large
# paint; a refused thread froze the paint for good. The limit of the process's address space is
# set from outside to a little above what it uses, then, after the pool's idle time, a large
# repaint must come through and a close end the program. Not under the sanitizers, whose own
# allocator needs address space that such a limit takes away.
if ldd "$program" | grep -q 'libasan'; then
  echo "memory that runs out: skipped under the sanitizers"
else
  "$program" >"$work/memory.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  find_main_window "the program whose memory runs out"
  xdotool key --window "$window" Return
  sleep 1  # the painting threads are made as the message loop starts
  used=$(awk '/^VmSize/ { print $2 }' "/proc/$pid/status")
  prlimit --pid "$pid" --as=$(((used + 4096) * 1024)) || fail "could not limit the program's memory"
  sleep 31
  # The threads of Qt's painting are still there after the pool's idle time: a freed thread's
  # stack that the C library keeps for the next thread could hide the freeze below. Where Qt
  # paints on the main thread alone (QT_NO_GUI_THREADPOOL, from Qt 6.8 on: the build sets
  # PAINTS_WITHOUT_A_POOL for this test), there is no such thread.
  pooled=$(cat /proc/"$pid"/task/*/comm 2>/dev/null | grep -c '^Thread (pooled)$' || true)
  if [ -n "${PAINTS_WITHOUT_A_POOL:-}" ]; then
    [ "$pooled" = 0 ] || fail "memory that runs out: $pooled pooled threads, where Qt paints without its pool"
  else
    [ "$pooled" -ge 1 ] || fail "memory that runs out: no painting thread left after 31 s idle"
  fi
  xdotool windowsize "$window" 900 700
  xdotool key --window "$window" End
  sleep 1
  wmctrl -c Form1
  status_within "$pid" 10
  [ "$status" = 0 ] || fail "memory that runs out: the program ended with '$status', not 0 (frozen in a paint?)"
  echo "memory that runs out: $pooled painting threads, a large repaint after 31 s and a close, exit code 0"
fi
