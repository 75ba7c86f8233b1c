# shellcheck shell=bash
# What the tests on a Wayland compositor need besides the shared helpers of XServer.sh; sourced,
# not run, after XServer.sh. Gives start_compositor, window_geometry, screen_pixel and
# start_input with input to act as a person would.
: "${work:?Wayland.sh is sourced after XServer.sh}"

# Starts a headless sway (wlroots, drawn in memory) with one 1280x1024 output, every window
# floating and centred as sway places new windows, and points WAYLAND_DISPLAY and SWAYSOCK at
# it; the X11 settings of the caller's environment are dropped. sway refuses to run as root, so
# as root it runs as nobody, in a runtime folder of its own.
start_compositor() {
  local runtime="$work/compositor" as_user=()
  mkdir -p "$runtime"
  if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$work"
    chown nobody "$runtime"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  chmod 700 "$runtime"
  printf 'output HEADLESS-1 resolution 1280x1024\nxwayland disable\nfor_window [app_id=".*"] floating enable\n' >"$work/sway.conf"
  chmod 644 "$work/sway.conf"
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
  pids+=($!)
  wait_for compgen -G "$runtime/sway-ipc.*.sock" || fail "sway did not start"
  local socket
  socket=$(compgen -G "$runtime/wayland-[0-9]*" | grep -v '\.lock$' | head -n 1)
  [ -S "$socket" ] || fail "sway has no Wayland socket"
  export WAYLAND_DISPLAY=$socket SWAYSOCK
  SWAYSOCK=$(compgen -G "$runtime/sway-ipc.*.sock")
  unset DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR XDG_SESSION_TYPE
}

# Prints "X Y WIDTH HEIGHT TITLE" of the client area of the window whose app id is APP_ID, as sway
# has placed it inside its border; fails while there is none.
window_geometry() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def find(node):
    if node.get("app_id") == sys.argv[1]:
        outer, inner = node["rect"], node["window_rect"]
        print(outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"], node.get("name") or "")
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        find(child)
find(json.load(sys.stdin))
sys.exit(1)' "$1"
}

# The colour of one pixel of the output, as "srgb(R,G,B)".
screen_pixel() {
  grim "$work/screen.png"
  convert "$work/screen.png" -crop "1x1+$1+$2" -format '%[pixel:p{0,0}]' info:-
}
screen_pixel_is() { [ "$(screen_pixel "$1" "$2")" = "$3" ]; }

# Starts the test's pointer and keyboard, INPUT_PROGRAM (WaylandInput), which keeps its devices
# for the whole run; input COMMAND then acts and returns once the compositor has had it.
start_input() {
  mkfifo "$work/input.in" "$work/input.out"
  "$1" <"$work/input.in" >"$work/input.out" 2>"$work/input.log" &
  pids+=($!)
  exec 7>"$work/input.in" 8<"$work/input.out"
}
input() {
  local answer
  echo "$*" >&7
  read -r -t 10 answer <&8 && [ "$answer" = ok ] || fail "the input device did not do: $*"
}
