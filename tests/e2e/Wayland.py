"""The real program on a Wayland compositor: a headless sway, the program on Qt's Wayland platform,
a pointer and a keyboard of the test's own, the preview panel read back from the output's pixels.

Return fills the list; a click on the first entry paints the panel blue at 192, Down blue at 224,
Up 192 again; a second click on the button appends the colours again (End, then 295 entries up is
the first of the second round and one more the last of the first); closing the window ends the
program with exit code 0 within seconds, having written nothing. SHOT, if given, receives the
window with the second entry selected.

Usage: Wayland.py PROGRAM INPUT_PROGRAM [SHOT] (BRIGHTCOLOURS_APP_ID names the program's app id)
"""

import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from EndToEnd import Failure, finish, wait_until  # noqa: E402
from Sway import Input, Sway  # noqa: E402

APP_ID = os.environ["BRIGHTCOLOURS_APP_ID"]  # the application id, which CTest gives
OUTPUT = (1280, 1024)
PANEL = (256 + 8, 216 + 8)


def run(work, program, input_program, shot):
    with Sway(os.path.join(work, "wayland"), *OUTPUT) as sway:
        started = time.monotonic()
        # Under the sanitizers without the leak check: Qt's Wayland platform leaves its protocol
        # objects to the end of the process, some allocated from a plugin that Qt has unloaded by
        # then, which no suppression can name. Leaks of the program's own are looked for in the
        # X11 runs.
        leaks = {"ASAN_OPTIONS": ":".join(filter(None, (sway.env.get("ASAN_OPTIONS"), "detect_leaks=0")))}
        program_process = sway.start([program], "program", dict(leaks, QT_QPA_PLATFORM="wayland"))
        pointer = Input(sway, input_program)
        wait_until(lambda: sway.window(APP_ID), 30, f"the window with the app id {APP_ID} did not appear")
        # Return at once: the focused button takes it and the list fills.
        pointer.key("Return")
        (x, y), size, title = sway.window(APP_ID)
        print(f'window "{title}" at {x},{y}, {size[0]} by {size[1]}, '
              f"{(time.monotonic() - started) * 1000:.0f} ms after the start")
        if title != "Form1":
            raise Failure(f'the window\'s title is "{title}", not Form1')
        # On Wayland the compositor places the window; its client area has the stored outer size.
        if tuple(size) != (696, 480):
            raise Failure(f"the window is {size[0]}x{size[1]}, not 696x480")

        def panel():
            return sway.pixel(x + PANEL[0], y + PANEL[1])

        def panel_becomes(colour, after):
            wait_until(lambda: panel() == colour, 30, f"after {after} the panel is {panel()}, not {colour}")

        def click(at_x, at_y):
            pointer.move(x + at_x, y + at_y, *OUTPUT)
            pointer.click()

        face = sway.pixel(x + 5, y + 5)
        if panel() != face:
            raise Failure(f"at start the panel is {panel()}, the form {face}")
        click(60, 40)
        panel_becomes((0, 0, 192), "the click")
        pointer.key("Down")
        panel_becomes((0, 0, 224), "Down")
        if shot:
            width, _, data = sway.screen()
            rows = b"".join(data[3 * ((y + row) * width + x):][:3 * 696] for row in range(480))
            subprocess.run(["convert", "-size", "696x480", "-depth", "8", "rgb:-", shot], input=rows, check=True)
        pointer.key("Up")
        panel_becomes((0, 0, 192), "Up")
        # A second click on the button appends the colours again, read from the list as a person
        # would: End selects the last entry, grey at 224; 295 entries up is the first of the
        # second round, blue at 192, and one more the last of the first round, grey at 224 again.
        # With one round only, Up would stop at the first entry, blue at 192.
        click(421, 92)
        click(60, 40)
        pointer.key("End")
        panel_becomes((224, 224, 224), "End")
        for _ in range(295):
            pointer.key("Up")
        panel_becomes((0, 0, 192), "295 entries above the last")
        pointer.key("Up")
        panel_becomes((224, 224, 224), "a second click on the button and one more Up")
        # Closing the window ends the program with exit code 0, within seconds.
        sway.message(f'[app_id="{APP_ID}"] kill')
        try:
            code = program_process.wait(10)
        except subprocess.TimeoutExpired:
            raise Failure("the program still runs 10 s after its window was closed")
        if code != 0:
            raise Failure(f"the program ended with exit code {code}")
        with open(os.path.join(work, "wayland", "program.log"), errors="replace") as log:
            written = log.read()
        if written:
            raise Failure(f"the program wrote: {written}")
        print(f"closed with exit code 0; the whole run took {(time.monotonic() - started) * 1000:.0f} ms")


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    program, input_program = sys.argv[1:3]
    shot = sys.argv[3] if len(sys.argv) == 4 else None
    work = tempfile.mkdtemp(prefix="wayland-")
    failures = []
    try:
        run(work, program, input_program, shot)
    except Failure as problem:
        failures.append(str(problem))
    if not failures:
        print("passed")
    return 1 if finish(work, failures) else 0


if __name__ == "__main__":
    sys.exit(main())
