#!/bin/bash
# The real program as a screen reader sees it: an X server with a window manager, a session bus
# of its own, Debian's accessibility bus on it, switched on as a screen reader switches it, and
# the client library that screen readers use (ScreenReader.py).
# Usage: ScreenReader.sh PROGRAM
set -euo pipefail
program=$1
here=$(dirname "$0")
# shellcheck source=../support/XServer.sh
source "$here/../support/XServer.sh"
start_x_server
start_accessibility_bus

# Debian's python, where python3-pyatspi installs, whatever python comes first on the path. The
# client library of at-spi2-core 2.62 asks each program for a bus of its own (peer to peer), which
# Qt 6.11's bridge does not offer and warns of on the program's standard error, stock Qt's as
# much as ours; the screen reader is asked to speak over the accessibility bus, as before.
ATSPI_DISABLE_P2P=1 /usr/bin/python3 "$here/ScreenReader.py" "$program" "$work/program-stderr.log" || fail "the screen reader's checks"
