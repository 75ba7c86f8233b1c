"""The real program in a real X server: Xvfb with openbox, driven with synthetic X input, read back
from the screen's pixels.

Each CASE is a test of its own:
  first-window      the window's frame is first mapped at its stored outer size and place, 696x480
                    at 192,114; at start the panel has the form's face; Return fills the list, a
                    click on the first entry paints the panel blue at 192, Down blue at 224; a
                    close ends the program with exit code 0. SHOT, if given, receives the window
                    with its frame, the README's screenshot.
  off-screen-place  at scale 2 on a 1280x1024 screen, where the stored place would put the frame's
                    right and bottom outside, the frame is moved just enough to bring it in, its
                    top-left corner first: to 0,32, in device pixels 0,64, its bottom edge on the
                    screen's.

Usage: RealProgram.py CASE PROGRAM FIRST_FRAME [SHOT]
"""

import os
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from EndToEnd import Failure, wait_until  # noqa: E402
from XSession import Window, run_in_session, save_png  # noqa: E402

PANEL = (256 + 8, 216 + 8)  # a point of the panel's face, in the client area
FIRST_ENTRY = (40 + 20, 32 + 8)


def first_window(session, program, first_frame, shot):
    watcher = session.start([first_frame], "first-frame", stdout=subprocess.PIPE)
    if watcher.stdout.readline().strip() != b"ready":
        raise Failure("the watcher of the first frame did not start")
    window = Window(session, [program], "program", "Form1")
    window.find()
    # The window is mapped at its stored outer size and place at once: the frame that the window
    # manager maps first is the whole window's.
    try:
        mapped = watcher.communicate(timeout=30)[0].decode().strip()
    except subprocess.TimeoutExpired:
        raise Failure("no mapped frame was seen")
    if mapped != "696x480+192+114":
        raise Failure(f"the window's frame was first mapped as {mapped}, not 696x480+192+114")
    wait_until(window.active, 30, "the window was never activated")
    if window.outer_place() != (192, 114):
        raise Failure(f"the outer frame is at {window.outer_place()}, not 192,114")
    face = window.pixel(5, 5)
    if window.pixel(*PANEL) != face:
        raise Failure(f"at start the panel is {window.pixel(*PANEL)}, the form {face}")
    window.keys("Return")  # Enter clicks the focused button; the list fills
    window.click(*FIRST_ENTRY)
    wait_until(lambda: window.pixel(*PANEL) == (0, 0, 192), 30, f"after the click the panel is {window.pixel(*PANEL)}")
    window.keys("Down")
    wait_until(lambda: window.pixel(*PANEL) == (0, 0, 224), 30, f"after Down the panel is {window.pixel(*PANEL)}")
    if shot:
        save_png(session, shot, 192, 114, 696, 480)
    window.closes_with(0)


def off_screen_place(session, program, first_frame, shot):
    window = Window(session, [program], "program", "Form1", extra_env={"QT_SCALE_FACTOR": "2"})
    window.find()
    # The frame is read once the window manager has drawn it: read again until it is there.
    wait_until(lambda: window.outer_place() == (0, 64), 30, f"the outer frame is at {window.outer_place()}, not 0,64")
    # All of its height is on the screen, down to the screen's bottom edge (within the pixel that
    # the logical grid takes).
    _, y, _, height = window.client_area()
    edge = y + height + window.frame()[3]
    if not 1023 <= edge <= 1024:
        raise Failure(f"the frame's bottom edge is at {edge}, not at the screen's, 1024")
    window.closes_with(0)


CASES = {
    "first-window": (first_window, "1024x768x24"),
    "off-screen-place": (off_screen_place, "1280x1024x24"),
}


def main():
    if len(sys.argv) not in (4, 5) or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    case, program, first_frame = sys.argv[1:4]
    shot = sys.argv[4] if len(sys.argv) == 5 else None
    run, screen = CASES[case]
    return run_in_session(case, screen, lambda session: run(session, program, first_frame, shot))


if __name__ == "__main__":
    sys.exit(main())
