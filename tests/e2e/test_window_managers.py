"""The window's place and size under the X11 window managers of Debian that people run, start after
start, beside the stock Qt window of the same layout (plain_window, moved and sized before it is
shown), and on weston, which leaves the decorations to the client.

Each start watches the root window, takes the frame that the manager maps around the window (the
child of the root that holds it), writes down every place and size that frame has from its map on,
and closes the window through the manager, as its close button does, which must end the program
with exit code 0. Each start prints one line: the first mapped frame, the final one, and the
changes after the map. The program's window must end with its stored outer frame (or, under a
tiling manager, where the stock window's went), with at most one change after the map; where the
manager says beforehand what frame it will draw, it is mapped there at once. Their managers are
many packages (KWin alone pulls in much of KDE), so these tests have a label of their own
(ctest --preset window-managers, after scripts/deps window-managers installs the list
WINDOW_MANAGERS_PACKAGES of scripts/packages)."""

import os
import signal
import time

import pytest

from harness.waits import Failure, ended_within, wait_until
from harness.x11 import close_window

from Xlib import X, Xatom, display, error

# How long the frame must stay as it is before it counts as final, and the longest wait for it.
QUIET_SECONDS = 1.0
LONGEST_WAIT_SECONDS = 15.0
STORED = "696x480+192+114"

I3_CONFIG = """\
# i3 config file (v4)
# Every window floats, where the manager honours the window's own place and size.
for_window [class=".*"] floating enable
font pango:DejaVu Sans 8
"""


def i3(floating):
    def write(folder):
        path = os.path.join(folder, "i3.conf")
        with open(path, "w") as config:
            config.write(I3_CONFIG if floating else "\n".join(line for line in I3_CONFIG.splitlines()
                                                             if "floating" not in line) + "\n")
        return ["i3", "-c", path]
    return write


def command(*words):
    return lambda folder: list(words)


# The manager's command, how many starts, whether it says beforehand what frame it will draw (the
# window is then mapped at its outer size at once), and where the window must end: the stored outer
# frame, or where the manager put the stock window.
MANAGERS = {
    "openbox": dict(command=command("openbox"), starts=20, first_frame_exact=True),
    "kwin": dict(command=command("kwin_x11", "--replace"), starts=20),
    "xfwm4": dict(command=command("xfwm4", "--replace"), starts=20),
    "metacity": dict(command=command("metacity", "--replace"), starts=20),
    "fluxbox": dict(command=command("fluxbox"), starts=20),
    "i3": dict(command=i3(floating=True), starts=20),
    "i3-tiling": dict(command=i3(floating=False), starts=5, expected="stock"),
    # awesome tells a frame of no width first and its own a few milliseconds later.
    "awesome": dict(command=command("awesome"), starts=20),
    "icewm": dict(command=command("icewm"), starts=20),
    "fvwm3": dict(command=command("fvwm3"), starts=20),
    # twm keeps no EWMH: it announces nothing and a close is the window's own WM_DELETE_WINDOW.
    "twm": dict(command=command("twm"), starts=20, announces=False),
}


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


def frame_geometry(window):
    geometry = window.get_geometry()
    return geometry.x, geometry.y, geometry.width, geometry.height, geometry.border_width


def visible_frame(session, root, client, frame):
    """(X, Y, WIDTH, HEIGHT) of the frame as the user sees it."""
    extents = client.get_full_property(session.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
    if extents is None or len(extents.value) != 4:
        return parse(outer(frame_geometry(frame)))
    left, right, top, bottom = extents.value
    geometry = client.get_geometry()
    place = root.translate_coords(client, 0, 0)
    return [place.x - left, place.y - top, geometry.width + left + right, geometry.height + top + bottom]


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


def one_start(session, program, log, extra_env=None):
    """Starts PROGRAM once; gives (first frame, final frame, frames after the map, exit code)."""
    connection = display.Display(session.env["DISPLAY"])
    root = connection.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    connection.sync()
    children = {}  # the root's children as their events have placed them
    mapped = {}  # those of them that are mapped
    process = session.start([program], log, extra_env=extra_env)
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
                    # A frame mapped before the manager gives it its size (KWin's, one pixel square
                    # at first) is not yet one the user sees.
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
        close_window(session, client)
        code = ended_within(process, 10, f"{log}: after the manager closed its window")
        return frames[0], frames[-1], frames[1:], code
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
        connection.close()


@pytest.mark.ctest("WindowManagers.{}", labels="window-managers", timeout=600)
@pytest.mark.parametrize("manager", list(MANAGERS))
def test_the_window_under_a_manager(built, x_session, scratch, manager):
    settings = MANAGERS[manager]
    session = x_session(manager=settings["command"](scratch), name=manager, announces=settings.get("announces", True))
    expected = settings.get("expected", STORED)
    failures, finals = [], {"program": set(), "plain": set()}
    for number in range(1, settings["starts"] + 1):
        for name, program in (("program", built.program), ("plain", built.plain)):
            try:
                first, final, changes, code = one_start(session, program, name)
            except Failure as problem:
                failures.append(f"{name} start {number}: {problem}")
                continue
            print(f"{manager} {name:7} start {number:2}: mapped {first}, final {final}, "
                  f"{len(changes)} change(s) after the map {' '.join(changes)}, exit code {code}", flush=True)
            finals[name].add(final)
            if name == "plain":
                continue
            if code != 0:
                failures.append(f"start {number}: exit code {code}")
            if expected != "stock" and final != expected:
                failures.append(f"start {number}: the final frame is {final}, not {expected}")
            if len(changes) > 1:
                failures.append(f"start {number}: the frame changed {len(changes)} times after the map")
            if settings.get("first_frame_exact") and first != expected:
                failures.append(f"start {number}: the first mapped frame is {first}, not {expected}")
    if expected == "stock":
        assert finals["program"] == finals["plain"], "the program's final frames are the stock window's"
    assert not failures


def whole_window(compositor, program, log):
    """The size of the window that PROGRAM shows on weston, Qt's decorations included, once it stays
    the same on two screenshots."""
    process = compositor.processes.start([program], log, extra_env={"QT_QPA_PLATFORM": "wayland"})
    try:
        previous = [None]

        def settled():
            assert process.poll() is None, f"{log} ended with exit code {process.returncode}"
            area = compositor.drawn_area()
            if area is None or area.endswith("background"):
                previous[0] = None
                return None
            same = area == previous[0]
            previous[0] = area
            return area if same else None

        return wait_until(settled, 30, f"{log} showed no window").split("+")[0]
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(10)
        # The next window starts on an empty screen.
        wait_until(lambda: compositor.drawn_area() == "1280x1024+0+0 background", 30, "the window did not go")


# Where Qt draws the decorations itself the whole window has the stored outer size, 696 by 480; the
# stock window's client area is 696 by 480 and its decorations come on top.
@pytest.mark.ctest("WindowManagers.westonLeavesTheDecorationsToQt", labels="window-managers", timeout=300)
def test_weston_leaves_the_decorations_to_qt(built, weston):
    for number in range(1, 4):
        size = whole_window(weston, built.program, "program")
        print(f"weston program start {number}: the whole window, Qt's decorations included, is {size}", flush=True)
        assert size == "696x480", f"start {number}"
        print(f"weston plain   start {number}: {whole_window(weston, built.plain, 'plain')}", flush=True)


# Two X screens, the program on the second. With openbox on that screen, the window ends at its
# stored outer frame with at most one change after the map, as on one screen (mapped there at once
# where openbox's answer to the frame question has come by the time the window is shown, which a
# busy machine may delay past the first start); with openbox on the first screen alone, the
# program's screen has no manager and no frame, and the window is mapped at the stored place and
# size, as the stock window is. The frame is never looked for on the other screen.
SCREEN_LAYOUTS = {"the-manager-on-the-programs-screen": 1, "the-manager-on-the-other-screen": 0}


@pytest.mark.ctest("TwoScreens.{}", timeout=300)
@pytest.mark.parametrize("layout", list(SCREEN_LAYOUTS))
def test_two_screens(built, x_session, layout):
    session = x_session(screens=("1920x1200x24", "1920x1200x24"), manager_screen=SCREEN_LAYOUTS[layout], program_screen=1)
    failures = []
    for number in range(1, 6):
        for name, program in (("program", built.program), ("plain", built.plain)):
            first, final, changes, code = one_start(session, program, name)
            print(f"{layout} {name:7} start {number}: mapped {first}, final {final}, "
                  f"{len(changes)} change(s) after the map {' '.join(changes)}, exit code {code}", flush=True)
            if name == "program" and ((final, code) != (STORED, 0) or len(changes) > 1):
                failures.append(f"start {number}: mapped {first}, final {final}, changes {changes}, exit code {code}")
    assert not failures
