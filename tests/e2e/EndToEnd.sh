#!/usr/bin/env bash
# The real program in a real X server: Xvfb with a window manager, driven with synthetic X input,
# the preview panel read back from screenshots. Usage: EndToEnd.sh PROGRAM FIRST_FRAME [SCREENSHOT]
# FIRST_FRAME is the watcher that tells where the window's frame was when it was mapped;
# SCREENSHOT receives a picture of the window with the list filled and the second entry selected,
# the one that the README shows.
set -euo pipefail
program=$1
first_frame=$2
screenshot=${3:-}
# shellcheck source=../support/XServer.sh
source "$(dirname "$0")/../support/XServer.sh"

start_x_server

"$first_frame" >"$work/first-frame" 2>"$work/first-frame.log" &
watcher_pid=$!
pids+=("$watcher_pid")
wait_for grep -q ready "$work/first-frame" || fail "the watcher of the first frame did not start"
"$program" >"$work/program.log" 2>&1 &
program_pid=$!
find_main_window
# The window is mapped at its stored outer size and place at once: the frame that the window
# manager maps first is the whole window's.
wait "$watcher_pid" || fail "no mapped frame was seen"
mapped=$(sed -n 2p "$work/first-frame")
[ "$mapped" = "696x480+192+114" ] || fail "the window's frame was first mapped as $mapped, not 696x480+192+114"
wait_for is_active_window "$window" || fail "the window was never activated"

# The client area's origin on the screen, and the frame around it.
read_client_area
echo "client area at $x,$y; frame $left on the left, $top on top"
[ "$((x - left)),$((y - top))" = "192,114" ] || fail "the outer frame is at $((x - left)),$((y - top)), not 192,114"
panel_x=$((x + 256 + 8)) panel_y=$((y + 216 + 8))
# At start the panel has the form's own button-face colour.
face=$(pixel "$((x + 5))" "$((y + 5))")
pixel_is "$panel_x" "$panel_y" "$face" || fail "at start the panel is $(pixel "$panel_x" "$panel_y"), the form $face"

# Enter clicks the focused button; the list fills.
xdotool key --window "$window" Return
sleep 0.3
# A click on the first entry paints the panel blue at 192.
xdotool mousemove "$((x + 40 + 20))" "$((y + 32 + 8))" click 1
wait_for pixel_is "$panel_x" "$panel_y" "srgb(0,0,192)" || fail "after the click the panel is $(pixel "$panel_x" "$panel_y")"
# Down selects the second entry: blue at 224.
xdotool key --window "$window" Down
wait_for pixel_is "$panel_x" "$panel_y" "srgb(0,0,224)" || fail "after Down the panel is $(pixel "$panel_x" "$panel_y")"
if [ -n "$screenshot" ]; then
  # The window with its frame, as the window manager draws it.
  import -display "$DISPLAY" -window root -crop "696x480+192+114" +repage "$screenshot"
fi

# Closing the window ends the program with exit code 0.
wmctrl -c Form1
status=0
wait "$program_pid" || status=$?
[ "$status" = 0 ] || fail "the program ended with exit code $status"
