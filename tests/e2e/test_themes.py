"""The real program under the desktop themes and styles that Debian users pick, in Xvfb with openbox,
each beside the same window in plain Qt (plain_window) started with the same settings: qt6ct colour
schemes, the gtk3 and KDE platform themes, the Windows, Breeze and Kvantum styles, and the scale
factor 2. The program may write on standard error only what the stock window writes under the same
settings: theme plugins write lines of their own there (qt6ct 0.10 does), and those are not the
program's."""

import glob
import os
import time

import pytest

from harness.waits import wait_until
from harness.x11 import Window, save_png, screen_area

HERE = os.path.dirname(os.path.abspath(__file__))
PANEL = (256 + 8, 216 + 8)
LIST = (40, 32, 193, 265)  # the list's place and size in the client area


def plugin(kind, name):
    """Whether Qt 6 has the plugin NAME (a file name's beginning) of KIND (styles, platformthemes)."""
    return bool(glob.glob(f"/usr/lib/*/qt6/plugins/{kind}/{name}*"))


def catalogue():
    """The 296 texts of the button's click, in their order: the bright colours of the grid, red
    outermost, then green, then blue, each written blue first; silver by its name."""
    levels = range(0, 256, 32)
    return ["clSilver" if (r, g, b) == (192, 192, 192) else f"$00{b:02X}{g:02X}{r:02X}"
            for r in levels for g in levels for b in levels if max(r, g, b) >= 179]


def scheme_role(scheme, number):
    """Role NUMBER of a qt6ct scheme's active colours (0 WindowText, 6 Text, 9 Base, 10 Window)."""
    with open(scheme) as text:
        for line in text:
            if line.startswith("active_colors="):
                colour = line.split("=", 1)[1].replace(" ", "").strip().split(",")[number]
                return int(colour[3:5], 16), int(colour[5:7], 16), int(colour[7:9], 16)  # #AARRGGBB
    raise AssertionError(f"{scheme} has no active colours")


def qt6ct(scheme, style="Fusion"):
    """A qt6ct setting of a colour scheme: its configuration written into the session's home."""
    def apply(session):
        config = os.path.join(session.env["XDG_CONFIG_HOME"], "qt6ct")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "qt6ct.conf"), "w") as text:
            text.write(f"[Appearance]\ncustom_palette=true\ncolor_scheme_path={scheme}\nstyle={style}\n")
        return {"QT_QPA_PLATFORMTHEME": "qt6ct"}
    return apply


def kde(colors):
    """The KDE platform theme with a colour scheme of Plasma's, as its settings put it in kdeglobals."""
    def apply(session):
        config = session.env["XDG_CONFIG_HOME"]
        os.makedirs(config, exist_ok=True)
        with open(f"/usr/share/color-schemes/{colors}.colors") as scheme, open(os.path.join(config, "kdeglobals"), "w") as out:
            out.write(scheme.read() + f"\n[General]\nColorScheme={colors}\n[KDE]\nwidgetStyle=Breeze\n")
        return {"QT_QPA_PLATFORMTHEME": "kde"}
    return apply


def environment(**variables):
    return lambda session: variables


QT6CT_SCHEMES = "/usr/share/qt6ct/colors"
SETTINGS = {
    "fusion": (environment(QT_STYLE_OVERRIDE="Fusion"), True),
    "windows": (environment(QT_STYLE_OVERRIDE="Windows"), True),
    "qt6ct-airy": (qt6ct(f"{QT6CT_SCHEMES}/airy.conf"), plugin("platformthemes", "libqt6ct")),
    "qt6ct-darker": (qt6ct(f"{QT6CT_SCHEMES}/darker.conf"), plugin("platformthemes", "libqt6ct")),
    "qt6ct-sand": (qt6ct(f"{QT6CT_SCHEMES}/sand.conf"), plugin("platformthemes", "libqt6ct")),
    "gtk3-adwaita": (environment(QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME="Adwaita"), plugin("platformthemes", "libqgtk3")),
    "gtk3-high-contrast": (environment(QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME="HighContrast"),
                           plugin("platformthemes", "libqgtk3")),
    "breeze-light": (kde("BreezeLight"), plugin("platformthemes", "KDEPlasmaPlatformTheme6") and plugin("styles", "breeze6")),
    "breeze-dark": (kde("BreezeDark"), plugin("platformthemes", "KDEPlasmaPlatformTheme6") and plugin("styles", "breeze6")),
    "kvantum": (environment(QT_STYLE_OVERRIDE="kvantum"), plugin("styles", "libkvantum")),
}


def own_lines(program_lines, plain_lines):
    """The program's lines on standard error that the plain window did not write, word for word."""
    return [line for line in program_lines if line not in set(plain_lines)]


def writes_nothing_of_its_own(window, stock):
    assert own_lines(window.lines(), stock.lines()) == [], "the program writes only what the stock window writes"
    # A warning of the program's own among the plugin's lines is still seen.
    planted = window.lines() + ["QPainter::begin: Paint device returned engine == 0, type: 1"]
    assert own_lines(planted, stock.lines()), "the comparison lets a planted warning through"


def list_settled(window):
    """The list's pixels on the screen once two readings a tenth of a second apart agree: a style
    may fade its marks in."""
    last = [window.area(*LIST)]

    def still():
        time.sleep(0.1)
        now = window.area(*LIST)
        same = now == last[0]
        last[0] = now
        return same

    wait_until(still, 10, f"{window.log}: the list never came to rest")
    return last[0]


def differing(ours, stock):
    return [(x, y, mine, theirs) for y, (mine_row, theirs_row) in enumerate(zip(ours, stock))
            for x, (mine, theirs) in enumerate(zip(mine_row, theirs_row)) if mine != theirs]


# The list beside a stock list of the same place and entries, both with the second entry selected
# and the focus in the list, each read from the screen while its window is the active one: the
# frame, the rows, the selection, the focus mark and the entries' text are the style's, pixel for
# pixel (the stock list's rows as high as the program's, where the style's own are higher).
@pytest.mark.ctest("EndToEnd.Themes.BesideAStockList.{}")
@pytest.mark.parametrize("setting", [pytest.param(name, marks=pytest.mark.skipif(not available, reason="not installed"))
                                     for name, (_, available) in SETTINGS.items()])
def test_the_list_beside_a_stock_list(built, scratch, openbox, setting):
    settings = SETTINGS[setting][0](openbox)
    entries = os.path.join(scratch, "entries")
    with open(entries, "w") as text:
        text.write("\n".join(catalogue()) + "\n")
    stock = Window(openbox, [built.plain], "plain", "Plain",
                   extra_env=dict(settings, PLAIN_WINDOW_ENTRIES=entries, PLAIN_WINDOW_ROW_HEIGHT="13"))
    stock.find()
    wait_until(stock.active, 30, "the stock window was never activated")
    # Space clicks a stock button; its list takes the first row as its current one when the focus
    # comes in, so one Down selects the second.
    stock.keys("space", "Tab", "Down")
    stock_list = list_settled(stock)
    stock.closes_with(0)
    window = Window(openbox, [built.program], "program", "Form1", extra_env=settings)
    window.find()
    wait_until(window.active, 30, "the window was never activated")
    window.keys("Return", "Tab", "Down", "Down")
    wait_until(lambda: window.pixel(*PANEL) == (0, 0, 224), 10, "the second entry did not paint the panel")
    ours = list_settled(window)
    wrong = differing(ours, stock_list)
    if wrong:
        for name, rows in (("program", ours), ("stock", stock_list)):
            save_png(rows, os.path.join(built.pictures, f"list-{setting}-{name}.png"))
    assert not wrong, f"{len(wrong)} pixels of the list differ from the stock list's (list-{setting}-*.png), the first " \
                      f"{wrong[:4]}"
    window.closes_with(0)
    writes_nothing_of_its_own(window, stock)


def shows(window, x, y, width, height, colour):
    """Whether text in COLOUR is drawn in the client area's rectangle: some pixel lies within 16 of
    it in each channel, as the strokes of smoothed text come close to the pen's colour."""
    return any(all(abs(a - b) <= 16 for a, b in zip(pixel, colour)) for row in window.area(x, y, width, height) for pixel in row)


def run_both(session, built, extra_env):
    """The stock window through the keys and closed, then the program shown; gives both."""
    stock = Window(session, [built.plain], "plain", "Plain", extra_env=extra_env)
    stock.find()
    stock.keys("Return", "Tab", "Down", "Down")
    stock.closes_with(0)
    window = Window(session, [built.program], "program", "Form1", extra_env=extra_env)
    window.find()
    window.painted()
    wait_until(window.active, 30, "the window was never activated")
    window.outer_place()  # framed
    return window, stock


SCHEMES = {
    "light-list-dark-window": os.path.join(HERE, "themes", "light-list-dark-window.conf"),
    "darker": f"{QT6CT_SCHEMES}/darker.conf",
}


# The qt6ct scheme of that name (themes/, qt6ct's own "darker"): the form's and the panel's face in
# the scheme's window colour, the list's background its base, the caption drawn in its window text,
# the entries in its text; <case>.png in the pictures' themes folder is the window with its frame.
@pytest.mark.ctest("EndToEnd.Themes.{}")
@pytest.mark.skipif(not plugin("platformthemes", "libqt6ct"), reason="qt6ct is not installed")
@pytest.mark.parametrize("case", list(SCHEMES))
def test_a_colour_scheme(built, x_session, case):
    session = x_session(screens=("2048x1536x24",))
    scheme = SCHEMES[case]
    window_text, text, base, face = (scheme_role(scheme, number) for number in (0, 6, 9, 10))
    window, stock = run_both(session, built, qt6ct(scheme)(session))
    for what, point, wanted in (("the form's face", (5, 5), face), ("the panel's face", PANEL, face),
                                ("the list's background", (140, 280), base)):
        assert window.pixel(*point) == wanted, what
    assert shows(window, 308, 236, 120, 40, window_text), "the caption is drawn in the scheme's window text"
    window.keys("Return", "Tab", "Down", "Down")
    wait_until(lambda: window.pixel(*PANEL) == (0, 0, 224), 30, "the second entry did not paint the panel")
    # The third entry's row, which is neither selected nor focused.
    assert shows(window, 42, 33 + 26, 150, 12, text), "the entries are drawn in the scheme's text"
    folder = os.path.join(built.pictures, "themes")
    os.makedirs(folder, exist_ok=True)
    save_png(screen_area(session, 192, 114, 696, 480), os.path.join(folder, case + ".png"))
    window.closes_with(0)
    writes_nothing_of_its_own(window, stock)


# At QT_SCALE_FACTOR=2 the panel's raised edge is two device pixels wide, lit above and on the left,
# shaded below and on the right, flush with the panel's sides, the face right inside; scale-2.png in
# the pictures' themes folder is the window with its frame.
@pytest.mark.ctest("EndToEnd.Themes.scale-2")
def test_scale_2(built, x_session):
    session = x_session(screens=("2048x1536x24",))
    window, stock = run_both(session, built, {"QT_SCALE_FACTOR": "2"})
    # The panel stands at 256,216 in logical pixels, 225 by 81: on the screen, twice that. Down its
    # middle: two rows of the light edge, the face, and the shade's two rows flush with the bottom.
    light, dark, face = window.pixel(600, 432), window.pixel(600, 2 * 297 - 1), window.pixel(600, 442)
    for row in (0, 1):
        assert window.pixel(600, 432 + row) == light, f"row {row} of the panel's edge"
        assert window.pixel(600, 2 * 297 - 1 - row) == dark, f"row {row} from the bottom"
        assert window.pixel(512 + row, 500) == light, f"column {row} of the panel's edge"
        assert window.pixel(2 * 481 - 1 - row, 500) == dark, f"column {row} from the right"
    assert window.pixel(600, 434) == face, "the face begins right inside the edge"
    assert window.pixel(600, 2 * 297 - 3) == face, "the face ends right inside the shade"
    assert len({light, dark, face}) == 3, "edge, shade and face are three colours"
    window.keys("Return", "Tab", "Down")
    wait_until(lambda: window.pixel(528, 448) == (0, 0, 192), 30, "at scale 2 the first entry did not paint the panel")
    x, y = window.outer_place()
    folder = os.path.join(built.pictures, "themes")
    os.makedirs(folder, exist_ok=True)
    save_png(screen_area(session, x, y, 2 * 696, 2 * 480), os.path.join(folder, "scale-2.png"))
    window.closes_with(0)
    writes_nothing_of_its_own(window, stock)
