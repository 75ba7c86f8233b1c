"""The list at a fractional scale on Wayland, pixel for pixel as on X11 at the same scale.

Starts the real program twice, each time in a session of the test's own: on Xvfb with openbox,
where QT_SCALE_FACTOR gives the scale, and on a headless sway whose output has the scale, where Qt
learns it from the compositor's fractional-scale protocol after its first buffer, drawn at the
next whole scale. In each, Return on the focused button fills the list and Tab and Down select its
third entry; then the list's device pixels are read from the screen (the X server's root window,
sway's output through grim) and the two must be the same: the list laid out again for the scale
that came later, drawn on the same device pixels.

Usage: FractionalScale.py PROGRAM INPUT_PROGRAM SCALE
INPUT_PROGRAM is the tests' Wayland pointer and keyboard (WaylandInput).
"""

import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from EndToEnd import Failure, finish, wait_until  # noqa: E402
from Sway import Input, Sway  # noqa: E402
from XSession import XSession, find_window, type_keys  # noqa: E402

from Xlib import X  # noqa: E402

APP_ID = os.environ["BRIGHTCOLOURS_APP_ID"]  # the application id, which CTest gives
LIST = (40, 32, 193, 265)  # the list's place and size in the window, in logical pixels
KEYS = ["Return", "Tab", "Down", "Down", "Down"]
# Each key's effect is on the screen well within this; the list is then left alone.
SETTLE_SECONDS = 1.0
OUTPUT_WIDTH, OUTPUT_HEIGHT = 1920, 1200  # sway's output, in device pixels
PLACE = (200, 120)  # where the client area is put on sway's output, in logical pixels


def device_box(scale, left, top):
    """The list's device pixels on a screen whose client area starts at device pixel left, top."""
    x, y, width, height = LIST
    first_x, first_y = round(x * scale), round(y * scale)
    return (left + first_x, top + first_y, round((x + width) * scale) - first_x, round((y + height) * scale) - first_y)


def on_x11(work, program, scale):
    """The list's device pixels on X11, as rows of R, G, B bytes."""
    session = XSession(os.path.join(work, "x11"), ["openbox"], "openbox")
    try:
        process = session.start([program], "x11-program",
                                extra_env={"QT_QPA_PLATFORM": "xcb", "QT_SCALE_FACTOR": str(scale)})
        connection = session.display
        root = session.root
        window = wait_until(lambda: find_window(session, "Form1"), 30, "no window Form1 was shown on X11")
        wait_until(lambda: connection.get_input_focus().focus.id == window.id, 10, "the window never took the focus on X11")
        time.sleep(SETTLE_SECONDS)
        type_keys(connection, *KEYS, pause=0.1)
        time.sleep(SETTLE_SECONDS)
        origin = window.translate_coords(root, 0, 0)
        left, top, width, height = device_box(scale, -origin.x, -origin.y)
        image = root.get_image(left, top, width, height, X.ZPixmap, 0xFFFFFFFF)
        pixels = image.data  # B, G, R and a spare byte each
        rows = [bytes(pixels[i + c] for i in range(4 * width * row, 4 * width * (row + 1), 4) for c in (2, 1, 0))
                for row in range(height)]
        if process.poll() is not None:
            raise Failure(f"the program on X11 ended with exit code {process.returncode}")
        return rows
    finally:
        session.close()


def on_wayland(work, program, input_program, scale):
    """The output's device pixels under sway, as R, G, B bytes, and where the window's client area
    starts on it in device pixels, as its place in logical pixels says (a fraction, maybe)."""
    with Sway(os.path.join(work, "wayland"), OUTPUT_WIDTH, OUTPUT_HEIGHT, scale) as sway:
        program_process = sway.start([program], "wayland-program", {"QT_QPA_PLATFORM": "wayland"})
        keyboard = Input(sway, input_program)
        (x, y), _, _ = wait_until(lambda: sway.window(APP_ID), 30,
                                  "no window with the app id " + APP_ID + " was shown on Wayland")
        # The client area at a place that falls on a whole device pixel at each of the scales
        # (a multiple of 4 logical pixels): elsewhere the compositor spreads each of the window's
        # pixels over two of the output's, for any client. sway moves the window's container,
        # title bar and all, so the move is corrected once by where the client area went.
        corner = PLACE
        for _ in range(2):
            sway.message(f'[app_id="{APP_ID}"] move position {corner[0]} {corner[1]}')
            time.sleep(0.2)
            (x, y), _, _ = sway.window(APP_ID)
            corner = (corner[0] + PLACE[0] - x, corner[1] + PLACE[1] - y)
        if (x, y) != PLACE:
            raise Failure(f"sway did not move the window's client area to {PLACE}, but to {x},{y}")
        time.sleep(SETTLE_SECONDS)
        for key in KEYS:
            keyboard.key(key)
            time.sleep(0.1)
        time.sleep(SETTLE_SECONDS)
        width, _, data = sway.screen()
        if width != OUTPUT_WIDTH:
            raise Failure(f"sway's output is {width} device pixels wide, not {OUTPUT_WIDTH}")
        if program_process.poll() is not None:
            raise Failure(f"the program on Wayland ended with exit code {program_process.returncode}")
        return data, (x * scale, y * scale)


def main():
    program, input_program, scale = sys.argv[1], sys.argv[2], float(sys.argv[3])
    work = tempfile.mkdtemp(prefix="fractional-scale-")
    failures = []
    try:
        x11 = on_x11(work, program, scale)
        screen, (left, top) = on_wayland(work, program, input_program, scale)
        height, width = len(x11), len(x11[0]) // 3

        def on_wayland_shifted(dx, dy):
            """The list's rows on sway's output, its client area shifted by dx, dy device pixels."""
            box_left = round(left) + dx + round(LIST[0] * scale)
            box_top = round(top) + dy + round(LIST[1] * scale)
            return [screen[3 * ((box_top + row) * OUTPUT_WIDTH + box_left):][:3 * width] for row in range(height)]

        def differing(rows):
            return sum(sum(1 for col in range(0, 3 * width, 3) if mine[col:col + 3] != theirs[col:col + 3])
                       for mine, theirs in zip(rows, x11) if mine != theirs)

        # Where the compositor put the client area's first device pixel: the one nearest its
        # logical place, within a pixel of it either way.
        best = min((differing(on_wayland_shifted(dx, dy)), dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
        print(f"scale {scale:g}: the list is {width}x{height} device pixels; on Wayland {best[0]} of them differ "
              f"from X11's (client area at {left:g},{top:g}, nearest match shifted by {best[1]},{best[2]})")
        if best[0]:
            # Both lists kept in the test's working folder, the build folder, to be looked at.
            for name, rows in (("x11", x11), ("wayland", on_wayland_shifted(best[1], best[2]))):
                with open(f"list-at-{scale:g}-on-{name}.ppm", "wb") as image:
                    image.write(b"P6 %d %d 255\n" % (width, height) + b"".join(rows))
            failures.append(f"{best[0]} device pixels of the list on Wayland differ from X11's at scale {scale:g} "
                            f"(both in list-at-{scale:g}-on-*.ppm)")
    except Failure as failure:
        failures.append(str(failure))
    return 1 if finish(work, failures) else 0


if __name__ == "__main__":
    sys.exit(main())
