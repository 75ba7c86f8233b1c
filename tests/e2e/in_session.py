"""Runs a command in an X session of its own: Xvfb with openbox and a session bus, and with
--accessibility-bus Debian's accessibility bus switched on as a screen reader switches it (with
--listener also a listener that follows its events as a screen reader does, bench/ScreenReaderListener.py).
The command has the caller's environment but for the display, the buses and a HOME, XDG folders and
runtime folder of the session's own (with --own-home, the caller's HOME and XDG folders), on Qt's
X11 platform; its exit code is this one's.

With --close-window TITLE the command is a program that shows a window of that title: once it shows
(its frame's top-left corner at X,Y with --frame-at X,Y), it is closed through the window manager, as
its close button does, and the program must end with exit code 0.

Usage: in_session.py [--screen WxHxD] [--accessibility-bus [--listener PROGRAM]] [--own-home]
                     [--close-window TITLE [--frame-at X,Y]] COMMAND [ARGUMENT...]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness.buses import AccessibilityBus  # noqa: E402
from harness.processes import log_tails  # noqa: E402
from harness.waits import wait_until  # noqa: E402
from harness.x11 import Window, XSession  # noqa: E402

OWN_HOME = ("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME")


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("Usage: ")[1])
    parser.add_argument("--screen", default="1280x1024x24")
    parser.add_argument("--accessibility-bus", action="store_true")
    parser.add_argument("--listener")
    parser.add_argument("--own-home", action="store_true")
    parser.add_argument("--close-window")
    parser.add_argument("--frame-at")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    if not arguments.command:
        parser.error("no command")
    folder = tempfile.mkdtemp(prefix="in-session-")
    status = 1
    try:
        with XSession(os.path.join(folder, "x11"), screens=(arguments.screen,)) as session:
            if arguments.accessibility_bus:
                AccessibilityBus(session)
            if arguments.listener:
                ready = os.path.join(folder, "listening")
                session.start(["/usr/bin/python3", arguments.listener, ready], "listener")
                wait_until(lambda: os.path.exists(ready), 30, "the listener did not start")
            env = dict(os.environ)
            env.pop("WAYLAND_DISPLAY", None)
            kept = ("PATH",) + (OWN_HOME if arguments.own_home else ())
            env.update({name: value for name, value in session.env.items() if name not in kept}, QT_QPA_PLATFORM="xcb")
            if arguments.own_home:
                for name in OWN_HOME[1:]:
                    env.pop(name, None)
            if not arguments.close_window:
                status = subprocess.run(arguments.command, env=env).returncode
            else:
                window = Window(session, arguments.command, "program", arguments.close_window, seconds=120,
                                env=env, stdout=None, stderr=None)
                window.find()
                window.painted()
                if arguments.frame_at:
                    place = tuple(int(part) for part in arguments.frame_at.split(","))
                    assert window.outer_place() == place, f"the window's frame is at {window.outer_place()}, not {place}"
                window.closes_with(0)
                print(f"the window {arguments.close_window} showed; closed through the window manager, it ended with 0")
                status = 0
    except AssertionError as failure:
        print(f"in_session.py: {failure}", file=sys.stderr)
        print(log_tails(folder), file=sys.stderr)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
