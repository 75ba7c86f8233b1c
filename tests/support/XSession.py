"""An X server (Xvfb) with a session bus and a window manager, all of a test's own: a HOME, XDG
folders and a runtime folder under the test's scratch folder, so that nothing it starts writes
into the user's home. Beside it, what the tests do in such a session: find a program's window,
read its pixels and frame, type and click in it as a person does, and close it as the manager's
close button does."""

import os
import signal
import subprocess
import tempfile
import time

from EndToEnd import Failure, end_processes, finish, wait_until
from Xlib import X, XK, Xatom, display, protocol
from Xlib.ext import xtest


class XSession:
    """Starts Xvfb (SCREEN, WIDTHxHEIGHTxDEPTH), a session bus and MANAGER (a command), and waits
    until the manager has announced itself. NAME names the manager in failures. Every process
    started through start() is ended by close()."""

    def __init__(self, work, manager, name, screen="1920x1200x24"):
        self.work = work
        self.processes = []
        self.env = {
            "PATH": "/usr/bin:/bin",
            "HOME": os.path.join(work, "home"),
            "XDG_RUNTIME_DIR": os.path.join(work, "runtime"),
            "XDG_CONFIG_HOME": os.path.join(work, "home", ".config"),
            "XDG_CACHE_HOME": os.path.join(work, "home", ".cache"),
            "LANG": "C.UTF-8",
        }
        # The sanitizers' settings of the test run reach the programs, which then fail as they
        # should on what the sanitizers find.
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        os.makedirs(self.env["HOME"])
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        try:
            read_end, write_end = os.pipe()
            self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
                       "xvfb", pass_fds=(write_end,))
            os.close(write_end)
            number = b""
            while not number.endswith(b"\n"):
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise Failure("Xvfb did not start")
                number += chunk
            os.close(read_end)
            self.env["DISPLAY"] = ":" + number.decode().strip()
            bus = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                                 env=self.env, capture_output=True, text=True, check=True).stdout.split()
            self.env["DBUS_SESSION_BUS_ADDRESS"] = bus[0]
            self.bus_pid = int(bus[1])
            self.display = display.Display(self.env["DISPLAY"])
            self.root = self.display.screen().root
            self.atom = self.display.intern_atom
            self.start(manager, "manager", extra_env={"QT_QPA_PLATFORM": "xcb"})
            wait_until(self.manager_announced, 30, name + " did not announce itself on the root window")
            time.sleep(1.0)  # the manager takes over the screen a moment after it announces itself
        except BaseException:
            # What has started goes again when the session cannot be made.
            self.close()
            raise

    def start(self, command, log, extra_env=None, pass_fds=(), **popen):
        """Starts COMMAND in the session, its output in LOG.log of the scratch folder."""
        env = dict(self.env, **(extra_env or {}))
        with open(os.path.join(self.work, log + ".log"), "ab") as output:
            options = dict(stdin=subprocess.DEVNULL, stdout=output, stderr=output, start_new_session=True)
            options.update(popen)
            process = subprocess.Popen(command, env=env, pass_fds=pass_fds, **options)
        self.processes.append(process)
        return process

    def manager_announced(self):
        check = self.root.get_full_property(self.atom("_NET_SUPPORTING_WM_CHECK"), Xatom.WINDOW)
        return check is not None and len(check.value) == 1

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        end_processes(self.processes)
        try:
            os.kill(self.bus_pid, signal.SIGTERM)
        except (AttributeError, ProcessLookupError):
            pass


class Window:
    """A program started in SESSION and its visible top-level window, found by its TITLE. The
    program's output goes to LOG.log in the scratch folder."""

    def __init__(self, session, command, log, title, seconds=15, **start):
        self.session, self.title, self.log = session, title, log
        self.process = session.start(command, log, **start)
        self.window = None
        self.seconds = seconds

    def find(self, seconds=None):
        """Waits for the window to be mapped and gives it."""
        connection = self.session.display

        def search():
            if self.process.poll() is not None:
                raise Failure(f"{self.log}: ended with exit code {self.process.returncode} before its window showed")
            return find_window(self.session, self.title)

        self.window = wait_until(search, seconds or self.seconds, f"{self.log}: no window within {seconds or self.seconds} s")
        connection.sync()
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

    def centre(self):
        _, _, width, height = self.client_area()
        return self.pixel(width // 2, height // 2)

    def painted(self):
        """Waits until the centre is painted: not black, as an unpainted window stays."""
        return wait_until(lambda: self.centre() != (0, 0, 0), 5, f"{self.log}: the window was never painted")

    def active(self):
        active = self.session.root.get_full_property(self.session.atom("_NET_ACTIVE_WINDOW"), Xatom.WINDOW)
        return bool(active and active.value and active.value[0] == self.window.id)

    def keys(self, *names):
        """Presses and releases each key of NAMES (X keysym names) in the window, which takes the
        focus first, as the user types them."""
        self.window.set_input_focus(X.RevertToParent, X.CurrentTime)
        type_keys(self.session.display, *names)

    def click(self, x, y):
        """A click of the first button at the client area's pixel x, y."""
        left, top, _, _ = self.client_area()
        xtest.fake_input(self.session.display, X.MotionNotify, x=left + x, y=top + y)
        xtest.fake_input(self.session.display, X.ButtonPress, 1)
        xtest.fake_input(self.session.display, X.ButtonRelease, 1)
        self.session.display.sync()

    def close(self):
        """Closes the window through the manager, as its close button does; returns the exit code."""
        message = protocol.event.ClientMessage(window=self.window, client_type=self.session.atom("_NET_CLOSE_WINDOW"),
                                               data=(32, [X.CurrentTime, 2, 0, 0, 0]))
        self.session.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.session.display.flush()
        try:
            return self.process.wait(10)
        except subprocess.TimeoutExpired:
            raise Failure(f"{self.log}: still running 10 s after the manager closed its window")

    def closes_with(self, expected=0):
        """Closes the window and fails unless the program ends with EXPECTED."""
        code = self.close()
        if code != expected:
            raise Failure(f"{self.log}: exit code {code}, not {expected}")

    def lines(self):
        with open(os.path.join(self.session.work, self.log + ".log"), errors="replace") as text:
            return text.read().splitlines()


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
        time.sleep(pause)


def find_window(session, title):
    """The viewable window of the session whose name is TITLE, or None."""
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


def save_png(session, path, x, y, width, height):
    """The screen's rectangle written as a PNG file at PATH, through ImageMagick."""
    rows = screen_area(session, x, y, width, height)
    data = bytes(channel for row in rows for pixel in row for channel in pixel)
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "rgb:-", path], input=data, check=True)


class AccessibilityBus:
    """Debian's accessibility bus launcher on the session bus, switched on as a screen reader
    switches it; freeze() stops the bus daemon that it launched."""

    def __init__(self, session):
        self.session = session
        self.launcher = session.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], "at-spi-bus")
        self.address = wait_until(self.ask_address, 15, "the accessibility bus did not start")
        for property in ("IsEnabled", "ScreenReaderEnabled"):
            # at-spi2-core 2.62 has no ScreenReaderEnabled to set, and the call fails; IsEnabled is
            # enough there.
            subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                            "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", property, "<true>"],
                           env=session.env, capture_output=True)
        self.daemon = wait_until(self.bus_daemon, 5, "the accessibility bus launcher started no bus")

    def bus_daemon(self):
        """The process id of the launcher's child, the bus daemon, or None."""
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as stat:
                        # The fields after the command's name, which is in parentheses.
                        fields = stat.read().rsplit(")", 1)[1].split()
                except OSError:
                    continue
                if int(fields[1]) == self.launcher.pid:
                    return int(entry)
        return None

    def ask_address(self):
        answer = subprocess.run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path",
                                 "/org/a11y/bus", "--method", "org.a11y.Bus.GetAddress"],
                                env=self.session.env, capture_output=True, text=True)
        return answer.stdout.strip().strip("(),'") if answer.returncode == 0 else None

    def freeze(self):
        os.kill(self.daemon, signal.SIGSTOP)

    def thaw(self):
        os.kill(self.daemon, signal.SIGCONT)


def run_in_session(name, screen, case):
    """Runs CASE(session) in an X session with openbox of its own, on a screen of SCREEN
    (WIDTHxHEIGHTxDEPTH), in a new scratch folder; says "NAME: passed", or the failure with every
    log, and gives the exit code of the run."""
    work = tempfile.mkdtemp(prefix="e2e-")
    failures = []
    try:
        with XSession(work, ["openbox"], "openbox", screen=screen) as session:
            case(session)
    except Failure as problem:
        failures.append(f"{name}: {problem}")
    if not failures:
        print(f"{name}: passed")
    return 1 if finish(work, failures) else 0
