#!/bin/bash
# The real program as a screen reader sees it: an X server with a window manager, a session bus
# of its own, Debian's accessibility bus on it, switched on as a screen reader switches it, and
# the client library that screen readers use (ScreenReader.py).
# Usage: ScreenReader.sh PROGRAM
set -euo pipefail
program=$1
here=$(dirname "$0")
source "$here/../support/XServer.sh"
start_x_server
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi-bus.log" 2>&1 &
pids+=($!)
wait_for gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
  || fail "the accessibility bus did not start"
for property in IsEnabled ScreenReaderEnabled; do
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status "$property" '<true>' >/dev/null \
    || fail "could not switch on $property"
done

# Debian's python, where python3-pyatspi installs, whatever python comes first on the path.
/usr/bin/python3 "$here/ScreenReader.py" "$program" "$work/program-stderr.log" || fail "the screen reader's checks"
