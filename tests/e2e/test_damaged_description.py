"""The real program built with a damaged description of its window, in Xvfb with openbox: a damaged
one ends in the start-up error box, which Return answers, and exit code 1; a description with a
byte order mark and Windows line ends opens the ordinary window. A picture of the screen goes to
damaged-screens/<case>.png in the pictures' folder. The build makes one program a case,
brightcolours_<case>, from damaged/<case>.form (the two of 10 MB it makes from the real
description)."""

import os
import time

import pytest

from harness.waits import wait_until
from harness.x11 import Window, save_png, screen_area

DAMAGED = ["panel-left-min", "button-left-max", "list-height-min", "item-height-max", "no-panel", "no-list",
           "font-scale", "colour-10mb", "caption-10mb"]
SCREEN = (1024, 768)


def program(built, case):
    return os.path.join(built.damaged, "brightcolours_" + case)


def picture(built, session, case):
    folder = os.path.join(built.pictures, "damaged-screens")
    os.makedirs(folder, exist_ok=True)
    save_png(screen_area(session, 0, 0, *SCREEN), os.path.join(folder, case + ".png"))


@pytest.mark.ctest("EndToEnd.DamagedDescription.{}")
@pytest.mark.parametrize("case", DAMAGED)
def test_a_damaged_description_ends_in_the_error_box(built, x_session, case):
    session = x_session(screens=(f"{SCREEN[0]}x{SCREEN[1]}x24",))
    box = Window(session, [program(built, case)], "program", "Application Error", seconds=30)
    box.find()
    picture(built, session, case)
    # The box's OK button has the focus: Return, typed as a user types it, answers it.
    wait_until(box.active, 30, "the error box was never activated")

    def answered():
        box.keys("Return")
        time.sleep(0.2)
        return box.process.poll() is not None

    wait_until(answered, 30, "the error box did not close on Return")
    assert box.process.returncode == 1


@pytest.mark.ctest("EndToEnd.DamagedDescription.{}")
@pytest.mark.parametrize("case", ["bom-crlf"])
def test_a_byte_order_mark_and_windows_line_ends_open_the_window(built, x_session, case):
    session = x_session(screens=(f"{SCREEN[0]}x{SCREEN[1]}x24",))
    window = Window(session, [program(built, case)], "program", "Form1")
    window.find()
    window.painted()
    picture(built, session, case)
    window.closes_with(0)
