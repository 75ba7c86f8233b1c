"""The real program under the desktop themes that Debian users pick, in Xvfb with openbox: qt6ct
colour schemes and the scale factor 2. The program may write on standard error only what the same
window in plain Qt (plain_window) writes under the same settings, through the same keys: theme
plugins write lines of their own there (qt6ct 0.10 does), and those are not the program's.

Each CASE is a test of its own:
  light-list-dark-window, darker
                    the qt6ct scheme of that name (tests/e2e/themes/, qt6ct's own "darker"): the
                    form's and the panel's face in the scheme's window colour, the list's
                    background its base, the caption drawn in its window text, the entries in its
                    text; SHOTS/<case>.png is the window with its frame
  scale-2           at QT_SCALE_FACTOR=2 the panel's raised edge is two device pixels wide, lit
                    above and on the left, shaded below and on the right, flush with the panel's
                    sides, the face right inside; SHOTS/scale-2.png is the window with its frame

Usage: Themes.py CASE PROGRAM PLAIN SHOTS
"""

import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from EndToEnd import Failure, wait_until  # noqa: E402
from XSession import Window, run_in_session, save_png, screen_area  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMES = {
    "light-list-dark-window": os.path.join(HERE, "themes", "light-list-dark-window.conf"),
    "darker": "/usr/share/qt6ct/colors/darker.conf",
}
KEYS = ("Return", "Tab", "Down", "Down")


def role(scheme, number):
    """Role NUMBER of a qt6ct scheme's active colours (0 WindowText, 6 Text, 9 Base, 10 Window)."""
    with open(scheme) as text:
        for line in text:
            if line.startswith("active_colors="):
                colour = line.split("=", 1)[1].replace(" ", "").strip().split(",")[number]
                return int(colour[3:5], 16), int(colour[5:7], 16), int(colour[7:9], 16)  # #AARRGGBB
    raise Failure(f"{scheme} has no active colours")


def shows(session, window, x, y, width, height, colour):
    """Whether text in COLOUR is drawn in the client area's rectangle: some pixel lies within 16 of
    it in each channel, as the strokes of smoothed text come close to the pen's colour."""
    left, top, _, _ = window.client_area()
    return any(all(abs(a - b) <= 16 for a, b in zip(pixel, colour))
               for row in screen_area(session, left + x, top + y, width, height) for pixel in row)


def own_lines(program_lines, plain_lines):
    """The program's lines on standard error that the plain window did not write, word for word."""
    return [line for line in program_lines if line not in set(plain_lines)]


def run_both(session, plain, program, extra_env):
    """The plain window through KEYS and closed, then the program shown; gives the program's window
    and the plain window's lines."""
    stock = Window(session, [plain], "plain", "Plain", extra_env=extra_env)
    stock.find()
    stock.keys(*KEYS)
    stock.closes_with(0)
    window = Window(session, [program], "program", "Form1", extra_env=extra_env)
    window.find()
    wait_until(window.active, 30, "the window was never activated")
    window.outer_place()  # framed
    return window, stock.lines()


def end(window, plain_lines):
    window.closes_with(0)
    own = own_lines(window.lines(), plain_lines)
    if own:
        raise Failure(f"the program wrote: {own}")
    # A warning of the program's own among the plugin's lines is still seen.
    planted = window.lines() + ["QPainter::begin: Paint device returned engine == 0, type: 1"]
    if not own_lines(planted, plain_lines):
        raise Failure("the comparison lets a planted warning through")


def scheme_case(name):
    def case(session, program, plain, shots):
        scheme = SCHEMES[name]
        config = os.path.join(session.env["XDG_CONFIG_HOME"], "qt6ct")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "qt6ct.conf"), "w") as text:
            text.write(f"[Appearance]\ncustom_palette=true\ncolor_scheme_path={scheme}\nstyle=Fusion\n")
        window_text, text, base, face = (role(scheme, number) for number in (0, 6, 9, 10))
        window, plain_lines = run_both(session, plain, program, {"QT_QPA_PLATFORMTHEME": "qt6ct"})
        for what, point, wanted in (("the form's face", (5, 5), face), ("the panel's face", (264, 224), face),
                                    ("the list's background", (140, 280), base)):
            if window.pixel(*point) != wanted:
                raise Failure(f"{what} is {window.pixel(*point)}, not {wanted}")
        if not shows(session, window, 308, 236, 120, 40, window_text):
            raise Failure(f"the caption is not drawn in {window_text}")
        window.keys(*KEYS)
        wait_until(lambda: window.pixel(264, 224) == (0, 0, 224), 30, "the second entry did not paint the panel")
        # The third entry's row, which is neither selected nor focused.
        if not shows(session, window, 42, 33 + 26, 150, 12, text):
            raise Failure(f"the entries are not drawn in {text}")
        save_png(session, os.path.join(shots, name + ".png"), 192, 114, 696, 480)
        end(window, plain_lines)
    return case


def scale_2(session, program, plain, shots):
    window, plain_lines = run_both(session, plain, program, {"QT_SCALE_FACTOR": "2"})
    # The panel stands at 256,216 in logical pixels, 225 by 81: on the screen, twice that. Down its
    # middle: two rows of the light edge, the face, and the shade's two rows flush with the bottom.
    light, dark, face = window.pixel(600, 432), window.pixel(600, 2 * 297 - 1), window.pixel(600, 442)
    for row in (0, 1):
        for what, point, wanted in (
                (f"row {row} of the panel's edge", (600, 432 + row), light),
                (f"row {row} from the bottom", (600, 2 * 297 - 1 - row), dark),
                (f"column {row} of the panel's edge", (512 + row, 500), light),
                (f"column {row} from the right", (2 * 481 - 1 - row, 500), dark)):
            if window.pixel(*point) != wanted:
                raise Failure(f"{what} is {window.pixel(*point)}, not {wanted}")
    if window.pixel(600, 434) != face:
        raise Failure("the face does not begin right inside the edge")
    if window.pixel(600, 2 * 297 - 3) != face:
        raise Failure("the face does not end right inside the shade")
    if len({light, dark, face}) != 3:
        raise Failure(f"edge {light}, shade {dark} and face {face} are not three colours")
    window.keys("Return", "Tab", "Down")
    wait_until(lambda: window.pixel(528, 448) == (0, 0, 192), 30, "at scale 2 the first entry did not paint the panel")
    x, y = window.outer_place()
    save_png(session, os.path.join(shots, "scale-2.png"), x, y, 2 * 696, 2 * 480)
    end(window, plain_lines)


CASES = {
    "light-list-dark-window": scheme_case("light-list-dark-window"),
    "darker": scheme_case("darker"),
    "scale-2": scale_2,
}


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    case, program, plain, shots = sys.argv[1:]
    os.makedirs(shots, exist_ok=True)
    return run_in_session(case, "2048x1536x24", lambda session: CASES[case](session, program, plain, shots))


if __name__ == "__main__":
    sys.exit(main())
