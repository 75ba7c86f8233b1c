"""The real program on a Wayland compositor: a headless sway, the program on Qt's Wayland platform,
a pointer and a keyboard of the test's own, read back from the output's pixels."""

import os
import time

import pytest

from harness.wayland import Input
from harness.waits import ended_within, wait_until
from harness.x11 import Window, save_png, screen_area, type_keys

OUTPUT = (1280, 1024)
PANEL = (256 + 8, 216 + 8)


def pixel_rows(data, stride, x, y, width, height):
    """The rectangle of an output's R, G, B bytes, STRIDE pixels a row, as rows of (R, G, B)."""
    rows = []
    for row in range(y, y + height):
        line = data[3 * (row * stride + x):3 * (row * stride + x + width)]
        rows.append([tuple(line[at:at + 3]) for at in range(0, 3 * width, 3)])
    return rows


def qt_version():
    return tuple(int(part) for part in os.environ.get("BRIGHTCOLOURS_QT_VERSION", "0.0").split(".")[:2])


# Return fills the list; a click on the first entry paints the panel blue at 192, Down blue at 224,
# Up 192 again; a second click on the button appends the colours again (End, then 295 entries up is
# the first of the second round and one more the last of the first); closing the window ends the
# program with exit code 0 within seconds, having written nothing. The window with the second entry
# selected goes to wayland.png in the pictures' folder.
@pytest.mark.ctest("EndToEnd.RealProgramOnAWaylandCompositor")
def test_the_program_on_sway(built, sway):
    compositor = sway(width=OUTPUT[0], height=OUTPUT[1])
    # Under the sanitizers without the leak check: Qt's Wayland platform leaves its protocol objects
    # to the end of the process, some allocated from a plugin that Qt has unloaded by then, which no
    # suppression can name. Leaks of the program's own are looked for in the X11 runs.
    leaks = {"ASAN_OPTIONS": ":".join(filter(None, (compositor.env.get("ASAN_OPTIONS"), "detect_leaks=0")))}
    program = compositor.start([built.program], "program", dict(leaks, QT_QPA_PLATFORM="wayland"))
    pointer = Input(compositor, built.wayland_input)
    wait_until(lambda: compositor.window(built.app_id), 30, f"the window with the app id {built.app_id} did not appear")
    pointer.key("Return")  # at once: the focused button takes it and the list fills
    (x, y), size, title = compositor.window(built.app_id)
    assert title == "Form1"
    # On Wayland the compositor places the window; its client area has the stored outer size.
    assert tuple(size) == (696, 480)

    def panel():
        return compositor.pixel(x + PANEL[0], y + PANEL[1])

    def panel_becomes(colour, after):
        wait_until(lambda: panel() == colour, 30, lambda: f"after {after} the panel is {panel()}, not {colour}")

    def click(at_x, at_y):
        pointer.move(x + at_x, y + at_y, *OUTPUT)
        pointer.click()

    # The compositor lists the window before it has drawn it where it settles: the place is read
    # again until the panel shows the form's face there.
    def face_at_start():
        nonlocal x, y
        (x, y), _, _ = compositor.window(built.app_id)
        return panel() == compositor.pixel(x + 5, y + 5)

    wait_until(face_at_start, 10, lambda: f"at start the panel is {panel()}, not the form's face")
    click(60, 40)
    panel_becomes((0, 0, 192), "the click")
    pointer.key("Down")
    panel_becomes((0, 0, 224), "Down")
    width, _, data = compositor.screen()
    save_png(pixel_rows(data, width, x, y, 696, 480), os.path.join(built.pictures, "wayland.png"))
    pointer.key("Up")
    panel_becomes((0, 0, 192), "Up")
    # A second click on the button appends the colours again, read from the list as a person would:
    # End selects the last entry, grey at 224; 295 entries up is the first of the second round, blue
    # at 192, and one more the last of the first round, grey at 224 again. With one round only, Up
    # would stop at the first entry, blue at 192.
    click(421, 92)
    click(60, 40)
    pointer.key("End")
    panel_becomes((224, 224, 224), "End")
    for _ in range(295):
        pointer.key("Up")
    panel_becomes((0, 0, 192), "295 entries above the last")
    pointer.key("Up")
    panel_becomes((224, 224, 224), "a second click on the button and one more Up")
    compositor.message(f'[app_id="{built.app_id}"] kill')
    assert ended_within(program, 10, "the program after its window was closed") == 0
    with open(os.path.join(compositor.folder, "program.log"), errors="replace") as log:
        assert log.read() == "", "the program writes nothing"


LIST = (40, 32, 193, 265)  # the list's place and size in the window, in logical pixels
KEYS = ["Return", "Tab", "Down", "Down", "Down"]
SWAY_OUTPUT = (1920, 1200)  # in device pixels
PLACE = (200, 120)  # where the client area is put on sway's output, in logical pixels


def device_box(scale, left, top):
    """The list's device pixels on a screen whose client area starts at device pixel left, top."""
    x, y, width, height = LIST
    first_x, first_y = round(x * scale), round(y * scale)
    return left + first_x, top + first_y, round((x + width) * scale) - first_x, round((y + height) * scale) - first_y


def settled(read, what, seconds=10):
    """What READ gives once two readings a tenth of a second apart agree."""
    last = [read()]

    def same():
        time.sleep(0.1)
        now = read()
        agree = now == last[0]
        last[0] = now
        return agree

    wait_until(same, seconds, f"{what} never came to rest")
    return last[0]


def list_on_x11(built, x_session, scale):
    """The list's device pixels on X11 at SCALE, as rows of (R, G, B)."""
    session = x_session(folder="x11")
    window = Window(session, [built.program], "x11-program", "Form1",
                    extra_env={"QT_QPA_PLATFORM": "xcb", "QT_SCALE_FACTOR": str(scale)})
    window.find()
    wait_until(lambda: session.display.get_input_focus().focus.id == window.window.id, 10,
               "the window never took the focus on X11")
    window.painted()
    type_keys(session.display, *KEYS, pause=0.1)
    # The third entry selected: its highlight is where the third row lies.
    left, top, width, height = device_box(scale, *window.client_area()[:2])
    rows = settled(lambda: screen_area(session, left, top, width, height), "the list on X11")
    assert window.process.poll() is None, "the program on X11 still runs"
    return rows


def list_on_wayland(built, sway, scale, width, height):
    """The list's device pixels under sway at SCALE, of WIDTH by HEIGHT, shifted by the nearest
    device pixel to where the client area's place says; a function of that shift."""
    compositor = sway(width=SWAY_OUTPUT[0], height=SWAY_OUTPUT[1], scale=scale)
    program = compositor.start([built.program], "wayland-program", {"QT_QPA_PLATFORM": "wayland"})
    keyboard = Input(compositor, built.wayland_input)
    wait_until(lambda: compositor.window(built.app_id), 30, f"no window with the app id {built.app_id} on Wayland")
    # The client area at a place that falls on a whole device pixel at each of the scales (a
    # multiple of 4 logical pixels): elsewhere the compositor spreads each of the window's pixels
    # over two of the output's, for any client. sway moves the window's container, title bar and
    # all, so the move is corrected once by where the client area went.
    corner = PLACE
    for _ in range(2):
        compositor.message(f'[app_id="{built.app_id}"] move position {corner[0]} {corner[1]}')
        x, y = settled(lambda: compositor.window(built.app_id)[0], "the window's place")
        corner = (corner[0] + PLACE[0] - x, corner[1] + PLACE[1] - y)
    wait_until(lambda: compositor.window(built.app_id)[0] == PLACE, 5, lambda: f"sway did not move the client area to {PLACE}")
    for key in KEYS:
        keyboard.key(key)
    screen = settled(lambda: compositor.screen()[2], "the list on Wayland")
    assert program.poll() is None, "the program on Wayland still runs"
    left, top = PLACE[0] * scale, PLACE[1] * scale

    def shifted(dx, dy):
        box_left = round(left) + dx + round(LIST[0] * scale)
        box_top = round(top) + dy + round(LIST[1] * scale)
        return pixel_rows(screen, SWAY_OUTPUT[0], box_left, box_top, width, height)

    return shifted


# The list at the fractional scales of laptops on Wayland, pixel for pixel as on X11 at the same
# scale: on Xvfb with openbox QT_SCALE_FACTOR gives the scale; on a headless sway the output has it,
# and Qt learns it from the compositor's fractional-scale protocol after its first buffer, drawn at
# the next whole scale. Qt speaks that protocol from 6.5 on. At 1.75 the headless sway's software
# renderer blends the pixels of any window, a stock Qt window's as much as ours, so that scale is
# left out.
@pytest.mark.ctest("EndToEnd.Wayland.ListAtScale{}AsOnX11")
@pytest.mark.skipif(qt_version() < (6, 5), reason="Qt speaks the fractional-scale protocol from 6.5 on")
@pytest.mark.parametrize("scale", ["1.25", "1.5"])
def test_the_list_at_a_fractional_scale_as_on_x11(built, x_session, sway, scale):
    scale = float(scale)
    x11 = list_on_x11(built, x_session, scale)
    shifted = list_on_wayland(built, sway, scale, len(x11[0]), len(x11))

    def differing(rows):
        return sum(mine != theirs for mine_row, theirs_row in zip(rows, x11) for mine, theirs in zip(mine_row, theirs_row))

    # Where the compositor put the client area's first device pixel: the one nearest its logical
    # place, within a pixel of it either way.
    best = min((differing(shifted(dx, dy)), dx, dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1))
    if best[0]:
        for name, rows in (("x11", x11), ("wayland", shifted(best[1], best[2]))):
            save_png(rows, os.path.join(built.pictures, f"list-at-{scale:g}-on-{name}.png"))
    assert best[0] == 0, f"device pixels of the list on Wayland that differ from X11's (both in list-at-{scale:g}-on-*.png)"
