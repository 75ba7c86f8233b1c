# shellcheck shell=bash
# What the tests and benchmarks that need a real display share; sourced, not run. Gives a scratch
# folder $work, the list $pids of processes to end, fail, wait_for, start_session_bus,
# start_x_server, start_accessibility_bus, find_main_window, is_active_window and
# read_client_area to find the program's window, and pixel and pixel_is to read the screen. A
# script that must undo more on exit defines cleanup_more before sourcing this.
work=$(mktemp -d)
# Everything started from here (the session bus, dconf, the accessibility bus, a theme's settings)
# keeps what it writes under $work, never in the user's own home: the accessibility bus, switched
# on as a screen reader switches it, writes GNOME's screen-reader settings through dconf, and the
# user's desktop would start with its screen reader on.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state"
mkdir -p "$HOME"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  if declare -F cleanup_more >/dev/null; then cleanup_more; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Says what failed, with every log in $work, and ends the script.
fail() {
  echo "FAILED: $*" >&2
  for log in "$work"/*.log; do echo "--- $log" >&2; tail -n 60 "$log" >&2; done
  exit 1
}

# Waits up to 30 s for a command to succeed, running it anew each tenth of a second. Its arguments
# are expanded once, before the first try: what must be read again each time goes in a function.
wait_for() {
  for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# Starts a session bus of the test's own and points DBUS_SESSION_BUS_ADDRESS at it. Without a bus
# of its own, each program would start one through dbus-launch, and one start racing another's
# end can hang.
start_session_bus() {
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid" || fail "no session bus"
  pids+=("$(cat "$work/bus.pid")")
  DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
}

# Starts Xvfb on a free display with the openbox window manager and a session bus, as a desktop
# session has them, and points DISPLAY and DBUS_SESSION_BUS_ADDRESS at them; the window system's
# own settings of the caller's environment are dropped. The screen is XVFB_SCREEN, by default
# 1024x768x24.
# The server keeps running when its last client leaves (-noreset). By default it resets then,
# and a client that connects during the reset is dropped: the wait for the window manager polls
# with xprop, whose connection can come and go before openbox's, and openbox then fails to open
# the display.
start_x_server() {
  start_session_bus
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for test -s "$work/display" || fail "Xvfb did not start"
  DISPLAY=":$(cat "$work/display")"
  export DISPLAY
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR
  openbox >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for has_window_manager || fail "the window manager did not start"
  sleep 0.5  # the manager takes over the screen a moment after it announces itself
}

# Whether a window manager has announced itself on the root window. xprop succeeds whether or not
# the property is there, so its answer is read.
has_window_manager() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

# Starts Debian's accessibility bus on the session bus and switches it on as a screen reader
# does (org.a11y.Status IsEnabled and, where the bus has it, ScreenReaderEnabled), so that
# programs started from here on speak to assistive technology. Needs start_x_server first.
start_accessibility_bus() {
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi-bus.log" 2>&1 &
  pids+=($!)
  wait_for gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
    || fail "the accessibility bus did not start"
  local property properties=(IsEnabled)
  # at-spi2-core 2.62 (Debian testing) has no ScreenReaderEnabled: IsEnabled alone switches it on.
  gdbus introspect --session --dest org.a11y.Bus --object-path /org/a11y/bus | grep -q ScreenReaderEnabled \
    && properties+=(ScreenReaderEnabled)
  for property in "${properties[@]}"; do
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
      --method org.freedesktop.DBus.Properties.Set org.a11y.Status "$property" '<true>' >/dev/null \
      || fail "could not switch on $property"
  done
}

# The colour of one screen pixel, as "srgb(R,G,B)".
pixel() {
  import -display "$DISPLAY" -window root "$work/screen.png"
  convert "$work/screen.png" -crop "1x1+$1+$2" -format '%[pixel:p{0,0}]' info:-
}

pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }

# Waits for the program's visible main window, Form1, and sets $window to it. WHAT names the
# program in the failure.
find_main_window() {
  wait_for xdotool search --onlyvisible --name '^Form1$' || fail "${1:-the program}'s window did not appear"
  window=$(xdotool search --onlyvisible --name '^Form1$' | head -n 1)
}

has_frame_extents() { xprop -id "$window" _NET_FRAME_EXTENTS | grep -q ' = '; }

# Whether WINDOW is the active window now.
is_active_window() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Sets $x,$y to the origin of $window's client area on the screen, in device pixels, and
# $left,$top to the frame's width there, as the window manager reports it.
# Waits for the window manager to have framed the window first (it sets _NET_FRAME_EXTENTS a
# moment after the window appears, later under the sanitizers).
# shellcheck disable=SC2034  # the caller reads them
read_client_area() {
  wait_for has_frame_extents || fail "the window manager put no frame around window $window"
  x=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print $4 }')
  y=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ { print $4 }')
  read -r left _ top _ < <(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
}
