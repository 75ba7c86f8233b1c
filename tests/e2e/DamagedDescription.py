"""The real program built with a damaged description of its window, in Xvfb with openbox: a
damaged one ends in the start-up error box, which Return answers, and exit code 1; a description
with a byte order mark and Windows line ends opens the ordinary window. A picture of the screen
goes to SHOTS/<program's name>.png.

Usage: DamagedDescription.py PROGRAM error|window SHOTS
"""

import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from EndToEnd import Failure, wait_until  # noqa: E402
from XSession import Window, run_in_session, save_png  # noqa: E402

SCREEN = (1024, 768)


def error_box(session, program, shot):
    box = Window(session, [program], "program", "Application Error", seconds=30)
    box.find()
    save_png(session, shot, 0, 0, *SCREEN)
    # The box's OK button has the focus: Return, typed as a user types it, answers it.
    wait_until(box.active, 30, "the error box was never activated")

    def answered():
        box.keys("Return")
        time.sleep(0.2)
        return box.process.poll() is not None

    wait_until(answered, 30, "the error box did not close on Return")
    if box.process.returncode != 1:
        raise Failure(f"exit code {box.process.returncode}, not 1")


def ordinary_window(session, program, shot):
    window = Window(session, [program], "program", "Form1")
    window.find()
    window.painted()
    save_png(session, shot, 0, 0, *SCREEN)
    window.closes_with(0)


def main():
    if len(sys.argv) != 4 or sys.argv[2] not in ("error", "window"):
        print(__doc__, file=sys.stderr)
        return 2
    program, expected, shots = sys.argv[1:]
    name = os.path.basename(program)
    os.makedirs(shots, exist_ok=True)
    run = error_box if expected == "error" else ordinary_window
    return run_in_session(f"{name} ({expected})", f"{SCREEN[0]}x{SCREEN[1]}x24",
                          lambda session: run(session, program, os.path.join(shots, name + ".png")))


if __name__ == "__main__":
    sys.exit(main())
