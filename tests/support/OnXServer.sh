#!/usr/bin/env bash
# Runs a test program on an X server of its own (Xvfb with openbox), on Qt's X11 platform, so that
# what the program reads back with QScreen::grabWindow is what the X server shows. The caller's
# QT_SCALE_FACTOR, if any, is kept.
# Usage: OnXServer.sh PROGRAM [ARGUMENT...]
set -euo pipefail
scale=${QT_SCALE_FACTOR:-}
here=$(dirname "$0")
# shellcheck source=XServer.sh
source "$here/XServer.sh"
XVFB_SCREEN=1280x1024x24 start_x_server
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=${scale:-1} "$@"
