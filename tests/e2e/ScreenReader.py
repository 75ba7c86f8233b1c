"""What a screen reader sees of the real program through the accessibility bus.

Starts Xvfb with openbox, a session bus and Debian's accessibility bus of its own, switched on as a
screen reader switches it, and the program in it; works the program through its accessibility
interfaces and the keyboard with the client library that screen readers use, and checks the
events and the answers that a screen reader relies on. Usage: ScreenReader.py PROGRAM
"""

import atexit
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from EndToEnd import finish  # noqa: E402
from XSession import AccessibilityBus, XSession, find_window, screen_pixel as read_pixel, type_keys  # noqa: E402

from Xlib import X, protocol  # noqa: E402

PROGRAM = sys.argv[1]
work = tempfile.mkdtemp(prefix="screen-reader-")
session = XSession(work, ["openbox"], "openbox", screen="1024x768x24")
atexit.register(session.close)  # whatever ends the run, the session goes with it
AccessibilityBus(session)
STDERR_LOG = os.path.join(work, "program-stderr.log")
# The client library reads the buses from the environment as it is imported. That of at-spi2-core
# 2.62 asks each program for a bus of its own (peer to peer), which Qt 6.11's bridge does not offer
# and warns of on the program's standard error, stock Qt's as much as ours; it is asked to speak
# over the accessibility bus, as before.
os.environ.update(session.env, ATSPI_DISABLE_P2P="1")
import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

failures = []
events = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def pump(seconds):
    """Lets the bus deliver events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_until(predicate, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        pump(0.05)
        try:
            if predicate():
                return True
        except Exception:  # the object may not be there yet
            pass
    return False


def record(event):
    try:
        name = event.source.name
        role = event.source.getRoleName()
    except Exception:
        name, role = None, None
    events.append((event.type, name, role, event.detail1))


def seen(kind, name=None, detail=None, since=0):
    return any(
        e[0] == kind and (name is None or e[1] == name) and (detail is None or e[3] == detail)
        for e in events[since:]
    )


def find(root, predicate, depth=0):
    if predicate(root):
        return root
    if depth > 3:  # the window's controls lie three levels down; never walk a list's entries
        return None
    if root.getRole() == pyatspi.ROLE_LIST:
        return None
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is not None:
            found = find(child, predicate, depth + 1)
            if found is not None:
                return found
    return None


def key(name):
    type_keys(session.display, name, pause=0)


def screen_pixel(x, y):
    return read_pixel(session, x, y)


def activate(title):
    """Asks the window manager to activate the window TITLE, as a click on it in a task bar does."""
    target = None
    for _ in range(300):
        target = find_window(session, title)
        if target is not None:
            break
        time.sleep(0.1)
    if target is None:
        raise RuntimeError(f"no window {title}")
    message = protocol.event.ClientMessage(window=target, client_type=session.atom("_NET_ACTIVE_WINDOW"),
                                           data=(32, [2, X.CurrentTime, 0, 0, 0]))
    session.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    session.display.flush()


for kind in ("focus:", "object:state-changed:focused", "object:state-changed:selected",
             "object:children-changed"):
    pyatspi.Registry.registerEventListener(record, kind)

with open(STDERR_LOG, "w") as stderr:
    program = subprocess.Popen([PROGRAM], stderr=stderr, env=session.env)

try:
    desktop = pyatspi.Registry.getDesktop(0)

    def application():
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == program.pid:
                return app
        return None

    check(wait_until(lambda: application() is not None and application().childCount > 0, 30),
          "the program appears on the accessibility bus")
    app = application()
    window = find(app, lambda o: o.getRole() == pyatspi.ROLE_FRAME)
    button = find(app, lambda o: o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == "Button1")
    listbox = find(app, lambda o: o.getRole() == pyatspi.ROLE_LIST)
    panel = find(app, lambda o: o.name == "Panel1")
    check(window is not None and window.name == "Form1", "the window is the frame Form1: " + repr(window and window.name))
    check(button is not None, "the button Button1 is there")
    check(listbox is not None, "the list is there")
    check(panel is not None and panel.getRoleName() == "panel", "the panel is a panel named Panel1")
    check(panel.description == "clBtnFace", "the panel describes its colour: " + repr(panel.description))

    activate("Form1")
    check(wait_until(lambda: button.getState().contains(pyatspi.STATE_FOCUSED)), "the button has the focus at start")

    # Into the empty list and back: the list itself takes the focus.
    mark = len(events)
    key("Tab")
    check(wait_until(lambda: seen("focus:", since=mark) and listbox.getState().contains(pyatspi.STATE_FOCUSED)),
          "Tab into the empty list focuses the list")
    key("shift+Tab")
    check(wait_until(lambda: button.getState().contains(pyatspi.STATE_FOCUSED)), "Shift+Tab goes back to the button")

    # The button's action, as a screen reader's user presses it.
    mark = len(events)
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names or "press" in [n.lower() for n in names], "the button offers Press: " + repr(names))
    action.doAction([n.lower() for n in names].index("press"))
    table = listbox.queryTable()
    check(wait_until(lambda: table.nRows == 296), "a press appends 296 rows to the table")
    check(table.nColumns == 1, "the table has one column")
    check(listbox.childCount == 296, "the list has 296 children")
    check(wait_until(lambda: seen("object:children-changed:add", since=mark)), "the list says that it has new children")
    for row, text in ((0, "$00C00000"), (1, "$00E00000"), (222, "clSilver"), (295, "$00E0E0E0")):
        entry = table.getAccessibleAt(row, 0)
        check(entry is not None and entry.name == text, f"row {row} reads {text}")
        check(listbox.getChildAtIndex(row).name == text, f"child {row} reads {text}")
    first, second = listbox.getChildAtIndex(0), listbox.getChildAtIndex(1)
    e0 = first.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    e1 = second.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    e295 = listbox.getChildAtIndex(295).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(e1.y - e0.y == e0.height and e295.y - e0.y == 295 * e0.height,
          f"every row has its own place: {e0.y}, {e1.y}, {e295.y}")

    # Down in the list: the entry that is selected takes the focus, the old one gives it up.
    key("Tab")
    check(wait_until(lambda: listbox.getState().contains(pyatspi.STATE_FOCUSED)), "Tab gives the list the focus")
    mark = len(events)
    key("Down")
    check(wait_until(lambda: seen("focus:", "$00C00000", since=mark)), "Down focuses the first entry")
    check(seen("object:state-changed:selected", "$00C00000", 1, since=mark), "the first entry says it is selected")
    mark = len(events)
    key("Down")
    check(wait_until(lambda: seen("focus:", "$00E00000", since=mark)), "Down again focuses the second entry")
    check(seen("object:state-changed:selected", "$00E00000", 1, since=mark), "the second entry says it is selected")
    check(seen("object:state-changed:selected", "$00C00000", 0, since=mark), "the first entry says it is no longer selected")
    check(seen("object:state-changed:focused", "$00C00000", 0, since=mark), "the first entry gives up the focus")
    state = listbox.getChildAtIndex(1).getState()
    check(state.contains(pyatspi.STATE_SELECTED) and state.contains(pyatspi.STATE_FOCUSED),
          "the second entry is selected and focused")
    check(not listbox.getChildAtIndex(0).getState().contains(pyatspi.STATE_SELECTED), "the first entry is not selected")

    # Selection through the table, as a tool selects: the panel follows.
    table.addRowSelection(222)
    check(wait_until(lambda: panel.description == "clSilver"), "selecting row 222 paints the panel clSilver: " + repr(panel.description))
    check(table.isRowSelected(222) and table.nSelectedRows == 1, "row 222 is the one selected row")
    extents = panel.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    check(wait_until(lambda: screen_pixel(extents.x + 8, extents.y + 8) == (192, 192, 192)),
          "the panel shows silver on the screen: " + repr(screen_pixel(extents.x + 8, extents.y + 8)))

    # An entry's own action selects it the same way.
    entry = listbox.getChildAtIndex(0)
    entry_action = entry.queryAction()
    check(entry_action.nActions >= 1, "each entry has an action")
    entry_action.doAction(0)
    check(wait_until(lambda: panel.description == "$00C00000"), "the first entry's action paints the panel $00C00000")
    check(wait_until(lambda: screen_pixel(extents.x + 8, extents.y + 8) == (0, 0, 192)), "the panel shows blue 192 on the screen")
finally:
    program.terminate()
    try:
        program.wait(10)
    except subprocess.TimeoutExpired:
        program.kill()

with open(STDERR_LOG) as log:
    warnings = log.read().strip()
check(warnings == "", "the program wrote no warnings: " + repr(warnings[:500]))

session.close()
if failures:
    print(f"{len(failures)} checks failed", flush=True)
sys.exit(1 if finish(work, failures) else 0)
