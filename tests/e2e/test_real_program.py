"""The real program in a real X server: Xvfb with openbox, driven with synthetic X input, read back
from the screen's pixels."""

import os
import subprocess

import pytest

from harness.waits import wait_until
from harness.x11 import Window, save_png, screen_area

PANEL = (256 + 8, 216 + 8)  # a point of the panel's face, in the client area
FIRST_ENTRY = (40 + 20, 32 + 8)


# The window's frame is first mapped at its stored outer size and place, 696x480 at 192,114; at
# start the panel has the form's face; Return fills the list, a click on the first entry paints the
# panel blue at 192, Down blue at 224; a close ends the program with exit code 0. The window with its
# frame is the README's screenshot (screenshot.png in the pictures' folder).
@pytest.mark.ctest("EndToEnd.RealProgramInARealXServer")
def test_first_window(built, x_session):
    session = x_session(screens=("1024x768x24",))
    watcher = session.start([built.first_frame], "first-frame", stdout=subprocess.PIPE)
    assert watcher.stdout.readline().strip() == b"ready", "the watcher of the first frame did not start"
    window = Window(session, [built.program], "program", "Form1")
    window.find()
    # The frame that the window manager maps first is the whole window's.
    mapped = watcher.communicate(timeout=30)[0].decode().strip()
    assert mapped == "696x480+192+114", "the window's frame as first mapped"
    wait_until(window.active, 30, "the window was never activated")
    assert window.outer_place() == (192, 114)
    face = window.pixel(5, 5)
    assert window.pixel(*PANEL) == face, "at start the panel has the form's face"
    window.keys("Return")  # Enter clicks the focused button; the list fills
    window.click(*FIRST_ENTRY)
    wait_until(lambda: window.pixel(*PANEL) == (0, 0, 192), 30, lambda: f"after the click the panel is {window.pixel(*PANEL)}")
    window.keys("Down")
    wait_until(lambda: window.pixel(*PANEL) == (0, 0, 224), 30, lambda: f"after Down the panel is {window.pixel(*PANEL)}")
    save_png(screen_area(session, 192, 114, 696, 480), os.path.join(built.pictures, "screenshot.png"))
    window.closes_with(0)


# At scale 2 on a 1280x1024 screen, where the stored place would put the frame's right and bottom
# outside, the frame is moved just enough to bring it in, its top-left corner first: to 0,32, in
# device pixels 0,64, its bottom edge on the screen's.
@pytest.mark.ctest("EndToEnd.AStoredPlaceOffTheScreenIsBroughtOnIt")
def test_off_screen_place(built, openbox):
    window = Window(openbox, [built.program], "program", "Form1", extra_env={"QT_SCALE_FACTOR": "2"})
    window.find()
    # The frame is read once the window manager has drawn it: read again until it is there.
    wait_until(lambda: window.outer_place() == (0, 64), 30, lambda: f"the outer frame is at {window.outer_place()}, not 0,64")
    # All of its height is on the screen, down to the screen's bottom edge (within the pixel that
    # the logical grid takes).
    _, y, _, height = window.client_area()
    assert 1023 <= y + height + window.frame()[3] <= 1024, "the frame's bottom edge lies on the screen's"
    window.closes_with(0)
