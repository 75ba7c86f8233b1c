#!/usr/bin/env bash
# The window's stored place on a screen too small for it: at scale 2 on a 1280x1024 screen the
# stored place, 192,114 in logical pixels, would put the frame's right and bottom outside the
# screen. The window is moved just enough to bring it in, its top-left corner first where it is
# larger than the screen: to 0,32, in device pixels 0,64. The place is the frame's, which the
# window manager puts there to the device pixel, whatever the frame's width (openbox's one device
# pixel on the left is half a logical pixel at scale 2). Usage: Placement.sh PROGRAM
set -euo pipefail
program=$1
# shellcheck source=../support/XServer.sh
source "$(dirname "$0")/../support/XServer.sh"
XVFB_SCREEN=1280x1024x24 start_x_server
QT_SCALE_FACTOR=2 "$program" >"$work/program.log" 2>&1 &
program_pid=$!
find_main_window
wait_for has_frame_extents || fail "the window manager never framed the window"
# The frame is read once the window manager has drawn it: read again until it is there.
frame_is_at() { read_client_area && [ "$((x - left)),$((y - top))" = "$1" ]; }
wait_for frame_is_at 0,64 || fail "the outer frame is at $((x - left)),$((y - top)), not 0,64"
echo "client area at $x,$y; frame $left on the left, $top on top"
# All of its height is on the screen, down to the screen's bottom edge (within the pixel that the
# logical grid takes).
height=$(xwininfo -id "$window" | awk '/Height:/ { print $2 }')
bottom=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g' | awk '{ print $4 }')
edge=$((y + height + bottom))
[ "$edge" -le 1024 ] && [ "$edge" -ge 1023 ] || fail "the frame's bottom edge is at $edge, not at the screen's, 1024"
wmctrl -c Form1
status=0
wait "$program_pid" || status=$?
[ "$status" = 0 ] || fail "the program ended with exit code $status"
