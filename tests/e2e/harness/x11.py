"""An X server (Xvfb) of a test's own with a session bus and, where the test wants one, a window
manager; the program's windows in it, found by title; synthetic input through XTest; the screen's
pixels; and a close as the manager's close button makes it."""

import os
import signal
import subprocess
import time

from Xlib import X, XK, Xatom, Xutil, display, protocol
from Xlib.ext import xtest

from .processes import Processes, private_environment
from .waits import Failure, ended_within, wait_until


class XSession:
    """Xvfb with SCREENS (one WIDTHxHEIGHTxDEPTH each), a session bus and MANAGER (a command, or
    None for none) on screen MANAGER_SCREEN, all of the test's own, in FOLDER; the programs started
    in it go to screen PROGRAM_SCREEN, whose root is the session's root. A manager that keeps the
    EWMH (ANNOUNCES) has announced itself and taken over the screen when the session is made; one
    that does not (twm) has taken it over. Ends what it started on close()."""

    def __init__(self, folder, manager=("openbox",), name="openbox", screens=("1920x1200x24",), manager_screen=0,
                 program_screen=0, announces=True, manager_env=None):
        self.folder = folder
        os.makedirs(folder, exist_ok=True)
        self.env = private_environment(folder)
        self.processes = Processes(folder, self.env)
        self.bus_pid = None
        try:
            read_end, write_end = os.pipe()
            command = ["Xvfb", "-displayfd", str(write_end)]
            for number, screen in enumerate(screens):
                command += ["-screen", str(number), screen]
            self.start(command + ["-nolisten", "tcp", "-noreset"], "xvfb", pass_fds=(write_end,))
            os.close(write_end)
            number = b""
            while not number.endswith(b"\n"):
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise Failure("Xvfb did not start")
                number += chunk
            os.close(read_end)
            number = number.decode().strip()
            self.env["DISPLAY"] = f":{number}.{program_screen}" if program_screen else f":{number}"
            bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                                 env=self.env, capture_output=True, text=True, check=True).stdout.split()
            self.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
            self.bus_pid = int(bus[1])
            self.display = display.Display(self.env["DISPLAY"])
            self.root = self.display.screen(program_screen).root
            self.manager_root = self.display.screen(manager_screen).root
            self.atom = self.display.intern_atom
            if manager:
                screen_display = f":{number}.{manager_screen}"
                self.start(list(manager), "manager", extra_env=dict({"QT_QPA_PLATFORM": "xcb", "DISPLAY": screen_display},
                                                                   **(manager_env or {})))
                wait_until(lambda: self.managed(announces), 30, f"{name} did not take over the screen")
                self.wait_for_a_managed_window(name)
        except BaseException:
            # What has started goes again when the session cannot be made.
            self.close()
            raise

    def start(self, command, log, extra_env=None, pass_fds=(), **popen):
        """Starts COMMAND in the session, its output in LOG.log of the session's folder."""
        return self.processes.start(command, log, extra_env, pass_fds, **popen)

    def managed(self, announces=True):
        """Whether a window manager has taken over the screen: it redirects the root's children
        (and, where it keeps the EWMH, has announced itself)."""
        if not self.manager_root.get_attributes().all_event_masks & X.SubstructureRedirectMask:
            return False
        if not announces:
            return True
        check = self.manager_root.get_full_property(self.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW)
        return check is not None and len(check.value) == 1

    def wait_for_a_managed_window(self, name):
        """Waits until the manager manages a window mapped now: a manager that has taken over the
        screen may still be starting, and openbox then leaves a window that maps for good unmapped.
        A window of the test's own is mapped, and made again while the manager leaves it alone; it
        goes once the manager has taken one."""
        def managed_probe():
            probe = self.manager_root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
            probe.set_wm_name("the test's probe of the window manager")
            # A place of its own, which twm takes as it stands instead of asking the user for one.
            probe.set_wm_normal_hints(flags=Xutil.USPosition | Xutil.USSize, x=0, y=0, width=1, height=1)
            probe.map()
            self.display.sync()
            try:
                end = time.monotonic() + 0.5
                while time.monotonic() < end:
                    if probe.get_full_property(self.atom("WM_STATE"), X.AnyPropertyType) is not None:
                        return True
                    time.sleep(0.01)
                return False
            finally:
                probe.destroy()
                self.display.sync()

        wait_until(managed_probe, 30, f"{name} manages no window")

    def window_titled(self, title):
        return find_window(self, title)

    def pixel(self, x, y):
        return screen_pixel(self, x, y)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        self.processes.close()
        if self.bus_pid:
            try:
                os.kill(self.bus_pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            self.bus_pid = None


class Window:
    """A program started in SESSION and its visible top-level window, found by its TITLE. The
    program's output goes to LOG.log in the session's folder."""

    def __init__(self, session, command, log, title, seconds=15, **start):
        self.session, self.title, self.log = session, title, log
        self.process = session.start(command, log, **start)
        self.window = None
        self.seconds = seconds

    def find(self, seconds=None):
        """Waits for the window to be mapped and gives it."""
        seconds = seconds or self.seconds

        def search():
            if self.process.poll() is not None:
                raise Failure(f"{self.log}: ended with exit code {self.process.returncode} before its window showed")
            return find_window(self.session, self.title)

        self.window = wait_until(search, seconds, f"{self.log}: no window within {seconds} s")
        self.session.display.sync()
        return self.window

    def frame(self):
        """The frame that the window manager has put around the window, (left, right, top, bottom)
        in device pixels, or None before it has."""
        extents = self.window.get_full_property(self.session.atom("_NET_FRAME_EXTENTS"), Xatom.CARDINAL)
        return tuple(extents.value) if extents and len(extents.value) == 4 else None

    def client_area(self):
        """The client area's origin on the screen and its size, (x, y, width, height) in device
        pixels."""
        geometry = self.window.get_geometry()
        origin = self.window.translate_coords(self.session.root, 0, 0)
        return -origin.x, -origin.y, geometry.width, geometry.height

    def outer_place(self):
        """Where the frame's top-left corner is, once the window is framed, as (x, y)."""
        frame = wait_until(self.frame, 30, f"{self.log}: the window manager put no frame around the window")
        x, y, _, _ = self.client_area()
        return x - frame[0], y - frame[2]

    def pixel(self, x, y):
        """The colour of the client area's pixel x, y on the screen, as (R, G, B)."""
        left, top, _, _ = self.client_area()
        return screen_pixel(self.session, left + x, top + y)

    def area(self, x, y, width, height):
        """The client area's rectangle on the screen, as rows of (R, G, B)."""
        left, top, _, _ = self.client_area()
        return screen_area(self.session, left + x, top + y, width, height)

    def centre(self):
        _, _, width, height = self.client_area()
        return self.pixel(width // 2, height // 2)

    def painted(self):
        """Waits until the centre is painted: not black, as an unpainted window stays."""
        return wait_until(lambda: self.centre() != (0, 0, 0), 5, f"{self.log}: the window was never painted")

    def active(self):
        active = self.session.root.get_full_property(self.session.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        return bool(active and active.value and active.value[0] == self.window.id)

    def activate(self):
        """Asks the window manager to activate the window, as a click on it in a task bar does."""
        message = protocol.event.ClientMessage(window=self.window, client_type=self.session.atom("_NET_ACTIVE_WINDOW"),
                                               data=(32, [2, X.CurrentTime, 0, 0, 0]))
        self.session.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.session.display.flush()

    def keys(self, *names, pause=0.05):
        """Presses and releases each key of NAMES (X keysym names) in the window, which takes the
        focus first, as the user types them."""
        self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
        type_keys(self.session.display, *names, pause=pause)

    def click(self, x, y):
        """A click of the first button at the client area's pixel x, y."""
        left, top, _, _ = self.client_area()
        xtest.fake_input(self.session.display, X.MotionNotify, x=left + x, y=top + y)
        xtest.fake_input(self.session.display, X.ButtonPress, 1)
        xtest.fake_input(self.session.display, X.ButtonRelease, 1)
        self.session.display.sync()

    def close(self, seconds=10):
        """Closes the window through the manager, as its close button does; returns the exit code."""
        close_window(self.session, self.window)
        return ended_within(self.process, seconds, f"{self.log}: after the manager closed its window")

    def closes_with(self, expected=0):
        """Closes the window and fails unless the program ends with EXPECTED."""
        code = self.close()
        assert code == expected, f"{self.log}: exit code {code}, not {expected}"

    def lines(self):
        with open(os.path.join(self.session.folder, self.log + ".log"), errors="replace") as text:
            return text.read().splitlines()


def close_window(session, window):
    """Closes WINDOW as the manager's close button does: through the manager where it keeps the
    EWMH (_NET_CLOSE_WINDOW), else by asking the window itself (WM_DELETE_WINDOW), as twm does."""
    if session.root.get_full_property(session.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW):
        message = protocol.event.ClientMessage(window=window, client_type=session.atom("_NET_CLOSE_WINDOW"),
                                               data=(32, [X.CurrentTime, 2, 0, 0, 0]))
        session.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
    else:
        message = protocol.event.ClientMessage(window=window, client_type=session.atom("WM_PROTOCOLS"),
                                               data=(32, [session.atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        window.send_event(message)
        window.display.flush()  # the connection that WINDOW was found on, maybe not the session's
    session.display.flush()


def type_keys(connection, *names, pause=0.05):
    """Types each of NAMES through XTest into the window that has the focus, PAUSE seconds apart: an
    X keysym name, after "shift+" for a key typed with Shift held."""
    for name in names:
        *modifiers, last = name.split("+")
        codes = [connection.keysym_to_keycode(XK.string_to_keysym({"shift": "Shift_L"}[m])) for m in modifiers]
        codes.append(connection.keysym_to_keycode(XK.string_to_keysym(last)))
        for code in codes:
            xtest.fake_input(connection, X.KeyPress, code)
        for code in reversed(codes):
            xtest.fake_input(connection, X.KeyRelease, code)
        connection.sync()
        if pause:
            time.sleep(pause)


def find_window(session, title):
    """The viewable window of the session's screen whose name is TITLE, or None."""
    stack = [session.root]
    while stack:
        window = stack.pop()
        try:
            name = window.get_wm_name()
            attributes = window.get_attributes()
            children = window.query_tree().children
        except Exception:  # gone meanwhile
            continue
        if name == title and attributes.map_state == X.IsViewable:
            return window
        stack.extend(children)
    return None


def screen_pixel(session, x, y):
    """The colour of the screen's pixel x, y, as (R, G, B)."""
    pixel = session.root.get_image(x, y, 1, 1, X.ZPixmap, 0xFFFFFFFF).data
    return pixel[2], pixel[1], pixel[0]


def screen_area(session, x, y, width, height):
    """The screen's pixels in the rectangle, as a list of rows of (R, G, B)."""
    data = session.root.get_image(x, y, width, height, X.ZPixmap, 0xFFFFFFFF).data
    return [[(data[4 * (row * width + column) + 2], data[4 * (row * width + column) + 1],
              data[4 * (row * width + column)]) for column in range(width)] for row in range(height)]


def save_png(rows, path):
    """Rows of (R, G, B) written as a PNG file at PATH, through ImageMagick."""
    data = bytes(channel for row in rows for pixel in row for channel in pixel)
    subprocess.run(["convert", "-size", f"{len(rows[0])}x{len(rows)}", "-depth", "8", "rgb:-", path], input=data, check=True)
