#!/usr/bin/env bash
# The real program on a Wayland compositor: a headless sway, the program on Qt's Wayland platform,
# a pointer and a keyboard of the test's own, the preview panel read back from screenshots.
# Usage: Wayland.sh PROGRAM INPUT_PROGRAM [SCREENSHOT]
set -euo pipefail
program=$1
screenshot=${3:-}
here=$(dirname "$0")
# shellcheck source=../support/XServer.sh
source "$here/../support/XServer.sh"
# shellcheck source=../support/Wayland.sh
source "$here/../support/Wayland.sh"
id=${BRIGHTCOLOURS_APP_ID:?the application id, which CTest gives}

start_session_bus
start_compositor
start_input "$2"
mkdir -m 700 "$work/runtime"
started=$(date +%s%N)
# In a UTF-8 locale, as desktop sessions are, so that the window system says nothing of the locale.
# Under the sanitizers without the leak check: Qt's Wayland platform leaves its protocol objects
# to the end of the process, some allocated from a plugin that Qt has unloaded by then, which no
# suppression can name. Leaks of the program's own are looked for in the X11 runs.
LC_ALL=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=wayland ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  "$program" >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")
wait_for window_geometry "$id" || fail "the window with the app id $id did not appear"
# Return at once: the focused button takes it and the list fills.
input key Return
read -r x y width height title < <(window_geometry "$id")
echo "window \"$title\" at $x,$y, $width by $height, $((($(date +%s%N) - started) / 1000000)) ms after the start"
[ "$title" = Form1 ] || fail "the window's title is \"$title\", not Form1"
# On Wayland the compositor places the window; its client area has the stored outer size.
[ "${width}x$height" = 696x480 ] || fail "the window is ${width}x$height, not 696x480"

to_output() { echo "$(($1 + x)) $(($2 + y)) 1280 1024"; }
panel_x=$((x + 256 + 8)) panel_y=$((y + 216 + 8))
panel() { screen_pixel "$panel_x" "$panel_y"; }
panel_is() { screen_pixel_is "$panel_x" "$panel_y" "$1"; }
face=$(screen_pixel "$((x + 5))" "$((y + 5))")
panel_is "$face" || fail "at start the panel is $(panel), the form $face"

# A click on the first entry paints the panel blue at 192; Down the second, blue at 224; Up the
# first again.
input move "$(to_output 60 40)"
input click
wait_for panel_is "srgb(0,0,192)" || fail "after the click the panel is $(panel)"
input key Down
wait_for panel_is "srgb(0,0,224)" || fail "after Down the panel is $(panel)"
[ -z "$screenshot" ] || { grim "$work/screen.png" && convert "$work/screen.png" -crop "696x480+$x+$y" +repage "$screenshot"; }
input key Up
wait_for panel_is "srgb(0,0,192)" || fail "after Up the panel is $(panel)"

# A second click on the button appends the colours again, read from the list as a person would:
# End selects the last entry, grey at 224; 295 entries up is the first of the second round, blue at
# 192, and one more the last of the first round, grey at 224 again. With one round only, Up would
# stop at the first entry, blue at 192.
input move "$(to_output 421 92)"
input click
input move "$(to_output 60 40)"
input click
input key End
wait_for panel_is "srgb(224,224,224)" || fail "after End the panel is $(panel)"
for _ in $(seq 295); do input key Up; done
wait_for panel_is "srgb(0,0,192)" || fail "295 entries above the last the panel is $(panel)"
input key Up
wait_for panel_is "srgb(224,224,224)" || fail "a second click on the button did not append the colours again: above the second round the panel is $(panel)"

# Closing the window ends the program with exit code 0, within seconds.
swaymsg "[app_id=\"$id\"] kill" >/dev/null
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program still runs 10 s after its window was closed"
status=0
wait "$program_pid" || status=$?
[ "$status" = 0 ] || fail "the program ended with exit code $status"
[ ! -s "$work/program.log" ] || fail "the program wrote: $(cat "$work/program.log")"
echo "closed with exit code 0; the whole run took $((($(date +%s%N) - started) / 1000000)) ms"
