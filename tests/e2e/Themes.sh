#!/usr/bin/env bash
# The real program under the desktop themes that Debian users pick, in a real X server: qt6ct
# colour schemes (a light list in a dark window, and qt6ct's own dark "darker") and the scale
# factor 2. Each surface must show the colour of the palette role that plays its part there, and
# the panel's raised edge must lie on whole device pixels at scale 2. The program may write on
# standard error only what the same window in plain Qt writes under the same settings: theme
# plugins write lines of their own there (qt6ct 0.10 does), and those are not the program's.
# Usage: Themes.sh PROGRAM PLAIN_WINDOW SCREENSHOT_FOLDER
set -euo pipefail
program=$1
plain=$2
shots=$3
here=$(dirname "$0")
# shellcheck source=../support/XServer.sh
source "$here/../support/XServer.sh"
XVFB_SCREEN=2048x1536x24 start_x_server
mkdir -p "$shots"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/qt6ct" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# Role N of a qt6ct scheme's active colours (0 WindowText, 6 Text, 9 Base, 10 Window), as srgb().
role() {
  sed -n 's/^active_colors=//p' "$1" | tr -d ' ' | cut -d, -f"$(($2 + 1))" \
    | sed -E 's/#..(..)(..)(..)/\1 \2 \3/' | { read -r r g b; echo "srgb($((16#$r)),$((16#$g)),$((16#$b)))"; }
}

# Whether text in COLOUR (srgb()) is drawn in the screen's rectangle WxH+X+Y: some pixel lies
# within 16 of it in each channel, as the strokes of smoothed text come close to the pen's colour.
shows() {
  import -display "$DISPLAY" -window root "$work/screen.png"
  convert "$work/screen.png" -crop "$1" +repage -unique-colors -depth 8 txt:- \
    | sed -nE 's/.*srgb\(([0-9]+),([0-9]+),([0-9]+)\).*/\1 \2 \3/p' \
    | awk -v want="$(echo "$2" | sed -E 's/srgb\(([0-9]+),([0-9]+),([0-9]+)\)/\1 \2 \3/')" '
        function abs(v) { return v < 0 ? -v : v }
        BEGIN { split(want, w, " ") }
        abs($1 - w[1]) <= 16 && abs($2 - w[2]) <= 16 && abs($3 - w[3]) <= 16 { found = 1 }
        END { exit !found }'
}

# The lines of standard error in LOG that are not in the plain window's, PLAIN_LOG, word for word.
unexpected_output() { grep -v -x -F -f "$2" "$1" || true; }

# Runs the plain window with the environment given, through the same keys as the program, and
# keeps what it writes in $work/plain.log.
run_plain_window() {
  env "$@" "$plain" >"$work/plain.log" 2>&1 &
  local plain_pid=$!
  wait_for xdotool search --onlyvisible --name '^Plain$' || fail "the plain window did not appear"
  local plain_window
  plain_window=$(xdotool search --onlyvisible --name '^Plain$' | head -n 1)
  xdotool key --window "$plain_window" Return Tab Down Down
  wmctrl -c Plain
  wait "$plain_pid" || fail "the plain window ended with exit code $?"
}

# Starts the program with the environment given, after the plain window under the same, and sets
# $x,$y to its client area's origin in device pixels, $left,$top to its frame's width there, and
# $pid.
start_program() {
  run_plain_window "$@"
  env "$@" "$program" >"$work/program.log" 2>&1 &
  pid=$!
  find_main_window
  wait_for is_active_window "$window" || fail "the window was never activated"
  read_client_area
}

stop_program() {
  wmctrl -c Form1
  local status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "the program ended with exit code $status"
  local own
  own=$(unexpected_output "$work/program.log" "$work/plain.log")
  [ -z "$own" ] || fail "the program wrote: $own"
  # A warning of the program's own among the plugin's lines is still seen.
  { cat "$work/program.log"; echo "QPainter::begin: Paint device returned engine == 0, type: 1"; } >"$work/planted"
  [ -n "$(unexpected_output "$work/planted" "$work/plain.log")" ] || fail "the comparison lets a planted warning through"
}

for scheme in "$here/themes/light-list-dark-window.conf" /usr/share/qt6ct/colors/darker.conf; do
  name=$(basename "$scheme" .conf)
  echo "--- $name"
  printf '[Appearance]\ncustom_palette=true\ncolor_scheme_path=%s\nstyle=Fusion\n' "$scheme" >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
  window_text=$(role "$scheme" 0) text=$(role "$scheme" 6) base=$(role "$scheme" 9) face=$(role "$scheme" 10)
  start_program QT_QPA_PLATFORMTHEME=qt6ct
  # The form's and the panel's face are the scheme's window colour, the list's background its base.
  pixel_is "$((x + 5))" "$((y + 5))" "$face" || fail "$name: the form's face is $(pixel "$((x + 5))" "$((y + 5))"), not $face"
  pixel_is "$((x + 264))" "$((y + 224))" "$face" || fail "$name: the panel's face is $(pixel "$((x + 264))" "$((y + 224))"), not $face"
  pixel_is "$((x + 140))" "$((y + 280))" "$base" || fail "$name: the list's background is $(pixel "$((x + 140))" "$((y + 280))"), not $base"
  # The caption is written in the window text; the entries, once there, in the list's text.
  shows "120x40+$((x + 308))+$((y + 236))" "$window_text" || fail "$name: the caption is not drawn in $window_text"
  xdotool key --window "$window" Return Tab Down Down
  wait_for pixel_is "$((x + 264))" "$((y + 224))" "srgb(0,0,224)" || fail "$name: the second entry did not paint the panel"
  # The third entry's row, which is neither selected nor focused.
  shows "150x12+$((x + 42))+$((y + 33 + 26))" "$text" || fail "$name: the entries are not drawn in $text"
  import -display "$DISPLAY" -window root -crop "696x480+192+114" +repage "$shots/$name.png"
  stop_program
done

echo "--- scale factor 2"
start_program QT_SCALE_FACTOR=2
# The panel stands at 256,216 in logical pixels, 225 by 81: on the screen, twice that. Down its
# middle: two rows of the light edge, the face, and the shade's two rows flush with the bottom.
light=$(pixel "$((x + 2 * 300))" "$((y + 2 * 216))")
dark=$(pixel "$((x + 2 * 300))" "$((y + 2 * (216 + 81) - 1))")
face=$(pixel "$((x + 2 * 300))" "$((y + 2 * 216 + 10))")
for row in 0 1; do
  pixel_is "$((x + 2 * 300))" "$((y + 2 * 216 + row))" "$light" || fail "row $row of the panel's edge is not $light"
  pixel_is "$((x + 2 * 300))" "$((y + 2 * (216 + 81) - 1 - row))" "$dark" || fail "row $row from the bottom is not $dark"
  pixel_is "$((x + 2 * 256 + row))" "$((y + 2 * 250))" "$light" || fail "column $row of the panel's edge is not $light"
  pixel_is "$((x + 2 * (256 + 225) - 1 - row))" "$((y + 2 * 250))" "$dark" || fail "column $row from the right is not $dark"
done
pixel_is "$((x + 2 * 300))" "$((y + 2 * 216 + 2))" "$face" || fail "the face does not begin right inside the edge"
pixel_is "$((x + 2 * 300))" "$((y + 2 * (216 + 81) - 3))" "$face" || fail "the face does not end right inside the shade"
[ "$light" != "$dark" ] && [ "$light" != "$face" ] && [ "$dark" != "$face" ] || fail "edge $light, shade $dark and face $face are not three colours"
# The window with its frame, twice the size.
xdotool key --window "$window" Return Tab Down
wait_for pixel_is "$((x + 2 * 264))" "$((y + 2 * 224))" "srgb(0,0,192)" || fail "at scale 2 the first entry did not paint the panel"
import -display "$DISPLAY" -window root -crop "$((2 * 696))x$((2 * 480))+$((x - left))+$((y - top))" +repage "$shots/scale-2.png"
stop_program
