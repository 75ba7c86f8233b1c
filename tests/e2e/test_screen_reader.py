"""What a screen reader sees of the real program through the accessibility bus: Xvfb with openbox, a
session bus and Debian's accessibility bus of the test's own, switched on as a screen reader
switches it, and the program in it, worked through its accessibility interfaces and the keyboard
with the client library that screen readers use."""

import os
import subprocess
import time

import pytest

from harness.buses import AccessibilityBus
from harness.waits import Failure
from harness.x11 import Window, screen_pixel, type_keys

from Xlib import X, XK
from Xlib.ext import xtest


class ScreenReader:
    """The program in SESSION with the accessibility bus on, and the client library's view of it:
    the events that a screen reader follows, as (type, name, role, detail)."""

    KINDS = ("focus:", "object:state-changed:focused", "object:state-changed:selected", "object:children-changed")

    def __init__(self, session, program):
        AccessibilityBus(session)
        # The client library reads the buses from the environment as it is imported. That of
        # at-spi2-core 2.62 asks each program for a bus of its own (peer to peer), which Qt 6.11's
        # bridge does not offer and warns of on the program's standard error, stock Qt's as much as
        # ours; it is asked to speak over the accessibility bus, as before.
        os.environ.update(session.env, ATSPI_DISABLE_P2P="1")
        import pyatspi
        from gi.repository import GLib

        self.pyatspi, self.context, self.session, self.events = pyatspi, GLib.MainContext.default(), session, []
        for kind in self.KINDS:
            pyatspi.Registry.registerEventListener(self.record, kind)
        self.window = Window(session, [program], "program", "Form1")
        self.desktop = pyatspi.Registry.getDesktop(0)

    def record(self, event):
        try:
            name, role = event.source.name, event.source.getRoleName()
        except Exception:
            name, role = None, None
        self.events.append((event.type, name, role, event.detail1))

    def pump(self, seconds):
        """Lets the bus deliver events for a while."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self.context.iteration(False):
                pass
            time.sleep(0.005)

    def wait_until(self, predicate, seconds=10.0):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            self.pump(0.05)
            try:
                if predicate():
                    return True
            except Exception:  # the object may not be there yet
                pass
        return False

    def seen(self, kind, name=None, detail=None, since=0):
        return any(e[0] == kind and (name is None or e[1] == name) and (detail is None or e[3] == detail)
                   for e in self.events[since:])

    def application(self):
        for i in range(self.desktop.childCount):
            app = self.desktop.getChildAtIndex(i)
            if app is not None and app.get_process_id() == self.window.process.pid:
                return app
        return None

    def find(self, predicate, root=None, depth=0):
        """The first object from ROOT down (the application) of which PREDICATE holds; a list's
        entries are not walked."""
        root = root or self.application()
        if predicate(root):
            return root
        if depth > 3 or root.getRole() == self.pyatspi.ROLE_LIST:
            return None
        for i in range(root.childCount):
            child = root.getChildAtIndex(i)
            found = child is not None and self.find(predicate, child, depth + 1)
            if found:
                return found
        return None

    def key(self, name):
        type_keys(self.session.display, name, pause=0)

    def start(self):
        """Waits for the program on the bus and for its window, and activates it through the
        window manager, as a click on it in a task bar does."""
        if not self.wait_until(lambda: self.application() is not None and self.application().childCount > 0, 30):
            raise Failure("the program did not appear on the accessibility bus")
        self.window.find()
        self.window.activate()


@pytest.fixture
def reader(built, x_session):
    session = x_session(screens=("1024x768x24",))
    reader = ScreenReader(session, built.program)
    yield reader
    reader.window.process.terminate()
    try:
        reader.window.process.wait(10)
    except subprocess.TimeoutExpired:
        reader.window.process.kill()


def written(reader):
    return "\n".join(reader.window.lines()).strip()


@pytest.mark.ctest("EndToEnd.ScreenReader")
def test_what_a_screen_reader_hears_and_can_do(reader):
    pyatspi = reader.pyatspi
    reader.start()
    window = reader.find(lambda o: o.getRole() == pyatspi.ROLE_FRAME)
    button = reader.find(lambda o: o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == "Button1")
    listbox = reader.find(lambda o: o.getRole() == pyatspi.ROLE_LIST)
    panel = reader.find(lambda o: o.name == "Panel1")
    assert window and window.name == "Form1", "the window is the frame Form1"
    assert button, "the button Button1 is there"
    assert listbox, "the list is there"
    assert panel and panel.getRoleName() == "panel", "the panel is a panel named Panel1"
    assert panel.description == "clBtnFace", "the panel describes its colour"
    assert reader.wait_until(lambda: button.getState().contains(pyatspi.STATE_FOCUSED)), "the button has the focus at start"

    # Into the empty list and back: the list itself takes the focus.
    mark = len(reader.events)
    reader.key("Tab")
    assert reader.wait_until(lambda: reader.seen("focus:", since=mark) and listbox.getState().contains(pyatspi.STATE_FOCUSED)), \
        "Tab into the empty list focuses the list"
    reader.key("shift+Tab")
    assert reader.wait_until(lambda: button.getState().contains(pyatspi.STATE_FOCUSED)), "Shift+Tab goes back to the button"

    # The button's action, as a screen reader's user presses it.
    mark = len(reader.events)
    action = button.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    assert "press" in names, "the button offers Press"
    action.doAction(names.index("press"))
    table = listbox.queryTable()
    assert reader.wait_until(lambda: table.nRows == 296), "a press appends 296 rows to the table"
    assert table.nColumns == 1
    assert listbox.childCount == 296
    assert reader.wait_until(lambda: reader.seen("object:children-changed:add", since=mark)), "the list says it has new children"
    for row, text in ((0, "$00C00000"), (1, "$00E00000"), (222, "clSilver"), (295, "$00E0E0E0")):
        assert table.getAccessibleAt(row, 0).name == text, f"row {row}"
        assert listbox.getChildAtIndex(row).name == text, f"child {row}"
    e0, e1, e295 = (listbox.getChildAtIndex(row).queryComponent().getExtents(pyatspi.DESKTOP_COORDS) for row in (0, 1, 295))
    assert e1.y - e0.y == e0.height and e295.y - e0.y == 295 * e0.height, "every row has its own place"

    # Down in the list: the entry that is selected takes the focus, the old one gives it up.
    reader.key("Tab")
    assert reader.wait_until(lambda: listbox.getState().contains(pyatspi.STATE_FOCUSED)), "Tab gives the list the focus"
    mark = len(reader.events)
    reader.key("Down")
    assert reader.wait_until(lambda: reader.seen("focus:", "$00C00000", since=mark)), "Down focuses the first entry"
    assert reader.seen("object:state-changed:selected", "$00C00000", 1, since=mark), "the first entry says it is selected"
    mark = len(reader.events)
    reader.key("Down")
    assert reader.wait_until(lambda: reader.seen("focus:", "$00E00000", since=mark)), "Down again focuses the second entry"
    assert reader.seen("object:state-changed:selected", "$00E00000", 1, since=mark), "the second entry says it is selected"
    assert reader.seen("object:state-changed:selected", "$00C00000", 0, since=mark), "the first entry is no longer selected"
    assert reader.seen("object:state-changed:focused", "$00C00000", 0, since=mark), "the first entry gives up the focus"
    state = listbox.getChildAtIndex(1).getState()
    assert state.contains(pyatspi.STATE_SELECTED) and state.contains(pyatspi.STATE_FOCUSED)
    assert not listbox.getChildAtIndex(0).getState().contains(pyatspi.STATE_SELECTED)

    # Selection through the table, as a tool selects: the panel follows.
    table.addRowSelection(222)
    assert reader.wait_until(lambda: panel.description == "clSilver"), "selecting row 222 paints the panel clSilver"
    assert table.isRowSelected(222) and table.nSelectedRows == 1
    extents = panel.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    at = (extents.x + 8, extents.y + 8)
    assert reader.wait_until(lambda: screen_pixel(reader.session, *at) == (192, 192, 192)), "the panel shows silver"

    # An entry's own action selects it the same way.
    entry_action = listbox.getChildAtIndex(0).queryAction()
    assert entry_action.nActions >= 1, "each entry has an action"
    entry_action.doAction(0)
    assert reader.wait_until(lambda: panel.description == "$00C00000"), "the first entry's action paints the panel $00C00000"
    assert reader.wait_until(lambda: screen_pixel(reader.session, *at) == (0, 0, 192)), "the panel shows blue 192"
    assert written(reader) == "", "the program writes no warnings"


# A long list and keys as fast as XTest sends them: 1480 entries (five clicks) and 1300 Downs. A
# listener that asks each event's object for its name, role and states, as a screen reader does
# before it speaks, has every question answered, however far behind the keys it falls.
@pytest.mark.ctest("EndToEnd.ScreenReaderInALongListWithFastKeys", timeout=240)
def test_every_question_in_a_fast_run_through_a_long_list_is_answered(reader):
    pyatspi = reader.pyatspi
    reader.start()
    button = reader.find(lambda o: o.getRole() == pyatspi.ROLE_PUSH_BUTTON and o.name == "Button1")
    listbox = reader.find(lambda o: o.getRole() == pyatspi.ROLE_LIST)
    assert reader.wait_until(lambda: button.getState().contains(pyatspi.STATE_FOCUSED)), "the button has the focus at start"
    for clicks in range(1, 6):
        reader.key("Return")
        assert reader.wait_until(lambda: listbox.childCount == 296 * clicks), f"click {clicks} appends 296 entries"
    reader.key("Tab")
    assert reader.wait_until(lambda: listbox.getState().contains(pyatspi.STATE_FOCUSED)), "Tab gives the list the focus"
    asked = {"questions": 0, "refused": 0, "events": 0}
    refusals = []

    def ask(event):
        asked["events"] += 1
        for question in (lambda o: o.name, lambda o: o.getRole(), lambda o: o.getState().getStates()):
            asked["questions"] += 1
            try:
                question(event.source)
            except Exception as refusal:
                asked["refused"] += 1
                if len(refusals) < 3:
                    refusals.append(str(refusal)[:160])

    for kind in ("focus:", "object:state-changed:focused", "object:state-changed:selected"):
        pyatspi.Registry.registerEventListener(ask, kind)
    display = reader.session.display
    down = display.keysym_to_keycode(XK.string_to_keysym("Down"))
    for _ in range(1300):
        xtest.fake_input(display, X.KeyPress, down)
        xtest.fake_input(display, X.KeyRelease, down)
    display.sync()
    # The last Down's entry is selected once the program has had all the keys; the listener then
    # reads the events until none has come for five seconds.
    assert reader.wait_until(lambda: listbox.getChildAtIndex(1299).getState().contains(pyatspi.STATE_SELECTED), 120), \
        "the 1300th Down selects the 1300th entry"
    seen = -1
    while seen != asked["events"]:
        seen = asked["events"]
        reader.pump(5)
    # Each Down tells of the old entry (unselected, unfocused) and of the new one (selected,
    # focused, the focus): five events, from the second Down on.
    assert asked["events"] >= 5 * 1299, f"events of the 1300 Downs: {asked}"
    assert asked["refused"] == 0, f"questions refused: {asked}, as {refusals}"
    # Qt's own accessibility bridge asks the registry about each key, and says so when, on a busy
    # machine, the registry does not answer in time; of the program's own words there are none.
    own = [line for line in reader.window.lines() if line.strip() and not line.startswith("QSpiApplication::")]
    assert own == [], "the program writes no warnings"
