"""The window's place and size under a real X11 window manager, start after start.

Starts Xvfb with a session bus, a HOME and a runtime folder of its own, then one window manager
from Debian, and starts PROGRAM in it STARTS times. For each start it watches the root window,
takes the frame that the manager maps around the program's window (the child of the root that
holds it), writes down every place and size that frame has from its map on, and closes the window
through the manager (_NET_CLOSE_WINDOW, as its close button does), which must end the program
with exit code 0. With --plain PLAIN the stock Qt window of the same layout (plain_window) is
started as often, beside it, and its frames are written down too: the measure to compare with.

Each start prints one line: the first mapped frame, the final one, and how often the frame changed
after the map. With --check it fails unless every start of PROGRAM ends with the outer frame
EXPECTED (or, with --plain and --expected stock, where the manager put the stock window), with at
most one change after the map, and, with --first-frame-exact, maps its first frame there too.

Usage: WindowManagers.py [--starts N] [--plain PLAIN] [--check] [--first-frame-exact]
                         [--expected WxH+X+Y|stock] MANAGER PROGRAM
MANAGER is one of openbox, kwin, xfwm4, metacity, fluxbox, i3 (every window floating) and
i3-tiling (every window in its tile).
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

# The shared helpers are imported from the source tree, which a test leaves as it found it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from EndToEnd import Failure, finish  # noqa: E402
from XSession import XSession  # noqa: E402

from Xlib import X, Xatom, display, error, protocol

# How long the frame must stay as it is before it counts as final, and the longest wait for it.
QUIET_SECONDS = 1.0
LONGEST_WAIT_SECONDS = 15.0

I3_CONFIG = """\
# i3 config file (v4)
# Every window floats, where the manager honours the window's own place and size.
for_window [class=".*"] floating enable
font pango:DejaVu Sans 8
"""

MANAGERS = {
    "openbox": ["openbox"],
    "kwin": ["kwin_x11", "--replace"],
    "xfwm4": ["xfwm4", "--replace"],
    "metacity": ["metacity", "--replace"],
    "fluxbox": ["fluxbox"],
    "i3": ["i3", "-c", "{work}/i3.conf"],
    "i3-tiling": ["i3", "-c", "{work}/i3-tiling.conf"],
}


class Session(XSession):
    """An X server with a session bus and MANAGER, all of the test's own."""

    def __init__(self, manager, work):
        with open(os.path.join(work, "i3.conf"), "w") as config:
            config.write(I3_CONFIG)
        with open(os.path.join(work, "i3-tiling.conf"), "w") as config:
            config.write("\n".join(line for line in I3_CONFIG.splitlines() if "floating" not in line) + "\n")
        super().__init__(work, [part.format(work=work) for part in MANAGERS[manager]], manager)


def outer(geometry):
    """WIDTHxHEIGHT+X+Y of a window's outer edge, border included."""
    x, y, width, height, border = geometry
    return f"{width + 2 * border}x{height + 2 * border}+{x}+{y}"


def parse(text):
    """(X, Y, WIDTH, HEIGHT) of WIDTHxHEIGHT+X+Y."""
    size, x, y = text.split("+")
    width, height = size.split("x")
    return [int(x), int(y), int(width), int(height)]


def shown(geometry, inset):
    x, y, width, height = (geometry[i] + inset[i] for i in range(4))
    return f"{width}x{height}+{x}+{y}"


def visible_frame(session, root, client, frame):
    """(X, Y, WIDTH, HEIGHT) of the frame as the user sees it."""
    extents = client.get_full_property(session.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
    if extents is None or len(extents.value) != 4:
        return parse(outer(frame_geometry(frame)))
    left, right, top, bottom = extents.value
    geometry = client.get_geometry()
    place = root.translate_coords(client, 0, 0)
    return [place.x - left, place.y - top, geometry.width + left + right, geometry.height + top + bottom]


def frame_geometry(window):
    geometry = window.get_geometry()
    return (geometry.x, geometry.y, geometry.width, geometry.height, geometry.border_width)


def holds_window(session, frame, pid):
    """The window of process pid inside frame (frame itself included), or None."""
    pid_atom = session.atom("_NET_WM_PID")
    pending = [frame]
    while pending:
        window = pending.pop()
        try:
            owner = window.get_full_property(pid_atom, Xatom.CARDINAL)
            if owner is not None and owner.value and owner.value[0] == pid and window.get_wm_name() in ("Form1", "Plain"):
                return window
            pending.extend(window.query_tree().children)
        except error.BadWindow:
            continue
    return None


def one_start(session, command, log, scale=None):
    """Starts command once; returns (first frame, final frame, frames after the map, exit code)."""
    connection = display.Display(session.env["DISPLAY"])
    root = connection.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    connection.sync()
    children = {}  # the root's children as their events have placed them
    mapped = {}  # those of them that are mapped
    process = session.start(command, log, extra_env={"QT_SCALE_FACTOR": str(scale)} if scale else None)
    frame = client = None
    frames = []
    last_change = None
    start = time.monotonic()
    try:
        while True:
            now = time.monotonic()
            if frames and now - last_change >= QUIET_SECONDS:
                break
            if now - start > LONGEST_WAIT_SECONDS:
                raise Failure("no frame was mapped" if not frames else "the frame never came to rest")
            if process.poll() is not None:
                raise Failure(f"the program ended with exit code {process.returncode} before it was closed")
            if not connection.pending_events():
                time.sleep(0.002)
                continue
            event = connection.next_event()
            if event.type == X.CreateNotify and event.parent == root:
                children[event.window.id] = (event.x, event.y, event.width, event.height, event.border_width)
            elif event.type == X.ConfigureNotify and event.event == root:
                geometry = (event.x, event.y, event.width, event.height, event.border_width)
                children[event.window.id] = geometry
                if frame is not None and event.window.id == frame.id and outer(geometry) != frames[-1]:
                    # A frame mapped before the manager gives it its size (KWin's, one pixel
                    # square at first) is not yet one the user sees.
                    if frames[-1].startswith("1x1+"):
                        frames[-1] = outer(geometry)
                    else:
                        frames.append(outer(geometry))
                    last_change = time.monotonic()
            elif event.type == X.ReparentNotify and event.event == root and event.parent == root:
                geometry = event.window.get_geometry()
                children[event.window.id] = (event.x, event.y, geometry.width, geometry.height, geometry.border_width)
            elif event.type == X.MapNotify and event.event == root:  # a frame may be override-redirect (fluxbox)
                mapped[event.window.id] = event.window
            elif event.type == X.UnmapNotify and event.event == root:
                mapped.pop(event.window.id, None)
            if frame is None and event.type in (X.MapNotify, X.ReparentNotify):
                # The manager maps its frame before or after it puts the window in it.
                for window in list(mapped.values()):
                    found = holds_window(session, window, process.pid)
                    if found is not None and window.id in children:
                        frame, client = window, found
                        frames.append(outer(children[frame.id]))
                        last_change = time.monotonic()
                        break
        # The frame the user sees: where the manager says how wide its frame is, the client area
        # with those sides (a frame window may hold invisible borders besides: metacity's), else
        # the frame window. The first mapped frame is told the same way, by the same difference.
        seen = visible_frame(session, root, client, frame)
        drawn = parse(frames[-1])
        inset = [seen[i] - drawn[i] for i in range(4)]
        frames = [shown(parse(one), inset) for one in frames]
        # Closed through the manager, as its close button closes a window.
        message = protocol.event.ClientMessage(window=client, client_type=session.atom("_NET_CLOSE_WINDOW"),
                                               data=(32, [X.CurrentTime, 2, 0, 0, 0]))
        root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        connection.flush()
        try:
            code = process.wait(10)
        except subprocess.TimeoutExpired:
            raise Failure("the program was still running 10 s after the manager closed its window")
        return frames[0], frames[-1], frames[1:], code
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        connection.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--starts", type=int, default=20)
    parser.add_argument("--plain")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--first-frame-exact", action="store_true")
    parser.add_argument("--expected", help="the outer frame to end with, WIDTHxHEIGHT+X+Y in device pixels, or stock "
                        "(where the manager put the stock window); by default the stored one at the scale")
    parser.add_argument("--scale", type=float, help="QT_SCALE_FACTOR for the windows")
    parser.add_argument("manager", choices=sorted(MANAGERS))
    parser.add_argument("program")
    arguments = parser.parse_args()
    if arguments.expected == "stock" and not arguments.plain:
        parser.error("--expected stock needs --plain")
    scale = arguments.scale or 1.0
    if arguments.expected is None:
        device = [int(value * scale + 0.5) for value in (696, 480, 192, 114)]
        arguments.expected = "{}x{}+{}+{}".format(*device)

    work = tempfile.mkdtemp(prefix="window-managers-")
    failures = []
    session = None
    try:
        session = Session(arguments.manager, work)
        finals = {"program": set(), "plain": set()}
        for number in range(1, arguments.starts + 1):
            runs = [("program", arguments.program)]
            if arguments.plain:
                runs.append(("plain", arguments.plain))
            for name, command in runs:
                try:
                    first, final, changes, code = one_start(session, [command], name, arguments.scale)
                except Failure as problem:
                    failures.append(f"{name} start {number}: {problem}")
                    print(f"{arguments.manager} {name:7} start {number:2}: FAILED, {problem}", flush=True)
                    continue
                print(f"{arguments.manager} {name:7} start {number:2}: mapped {first}, final {final}, "
                      f"{len(changes)} change(s) after the map {' '.join(changes)}, exit code {code}", flush=True)
                finals[name].add(final)
                if name == "plain":
                    continue
                expected = arguments.expected
                if code != 0:
                    failures.append(f"start {number}: exit code {code}")
                if expected != "stock" and final != expected:
                    failures.append(f"start {number}: the final frame is {final}, not {expected}")
                if len(changes) > 1:
                    failures.append(f"start {number}: the frame changed {len(changes)} times after the map")
                if arguments.first_frame_exact and first != expected:
                    failures.append(f"start {number}: the first mapped frame is {first}, not {expected}")
        if arguments.expected == "stock" and finals["program"] != finals["plain"]:
            failures.append(f"the program's final frames {sorted(finals['program'])} differ from the stock window's "
                            f"{sorted(finals['plain'])}")
    except Failure as problem:
        failures.append(str(problem))
    finally:
        if session is not None:
            session.close()
    return 1 if finish(work, failures) and arguments.check else 0

if __name__ == "__main__":
    sys.exit(main())
