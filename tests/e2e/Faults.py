"""Faults of the program's surroundings, each tried on the real program and, where the comparison is
the point, on the same window in plain Qt (plain_window) beside it. Every wait has a bound, so that
a program that freezes or never ends fails its case instead of hanging the run.

Each CASE starts Xvfb with openbox and a session bus of its own, runs its fault and fails unless the
program's window is painted and a close through the window manager ends it with exit code 0, or,
where the fault leaves no window to open, unless it ends with one clear line and exit code 1:
  window-destroyed  the window destroyed by another client of the display, as xdotool's
                    windowclose or a session manager does it: exit code 0, as after a close
  few-descriptors   ulimit -n from 5 (8 under the sanitizers, whose run-time holds descriptors of
                    its own) to 16: one line on descriptors and exit code 1, before the window
                    system starts (a stock window crashed or froze)
  low-soft-descriptor-limit
                    a soft limit of 16 under a hard one of 4096, which the program raises: the
                    window works through Return and Down
  silent-session-bus, silent-accessibility-bus
                    the bus's variable names a socket that takes the connection and never answers:
                    the window within 5 s without the bus, and one warning
  silent-x-server   DISPLAY names a socket that takes the connection and never answers: one line
                    and exit code 1 after 30 s
  memory-runs-out   once the window is up, the address space limited to a little above what it
                    uses; after Qt's painting pool's idle time (31 s) a large repaint and a close
  broken-stderr     standard error a pipe whose reader has gone, with a warning of the program's own
  stopped-start     stopped (SIGSTOP) 25 ms after its start for 6 s, then continued
  grabbed-server    the X server grabbed by another client for 10 s as it starts
  frozen-accessibility-bus
                    the desktop's accessibility bus (at-spi-bus-launcher, switched on) frozen, found
                    through the root window and through the session bus: the window within 5 s, with
                    one warning
  stalling-accessibility-bus
                    an accessibility bus that authenticates the program and then never answers (a
                    stock window aborts after 25 s)
  silent-session-manager
                    SESSION_MANAGER names a socket that takes the connection and says nothing: the
                    window, or, where the window system waits for the session manager, one line
                    that names it and exit code 1 within 45 s (a stock window waits for ever)
  endless-authority-file
                    XAUTHORITY=/dev/zero, which the X11 library reads for ever: one line that names
                    it and exit code 1 within 45 s (a stock window waits for ever)
  address-space-limit
                    started under ulimit -v 250000
  uncached-fonts    thousands of fonts with no cache that can be written: fontconfig scans them
                    as often as for the stock window

Usage: Faults.py CASE PROGRAM PLAIN
"""

import os
import resource
import signal
import socket
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from EndToEnd import Failure  # noqa: E402
from XSession import AccessibilityBus, Window, run_in_session  # noqa: E402

from Xlib import display  # noqa: E402

WARNING = "brightcolours: warning: "


def opens_and_closes(window, seconds=None):
    window.find(seconds)
    window.painted()
    code = window.close()
    if code != 0:
        raise Failure(f"{window.log}: exit code {code}, not 0")


def program_window(session, program, log="program", **start):
    return Window(session, [program], log, "Form1", **start)


def linked(program, *libraries):
    """Whether the program is linked with one of LIBRARIES (the sanitizers' run-times)."""
    linked_with = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    return any(library in linked_with for library in libraries)


def ended_within(process, seconds, what):
    try:
        return process.wait(seconds)
    except subprocess.TimeoutExpired:
        raise Failure(f"{what}: still running after {seconds} s")


def window_destroyed(session, program, plain):
    window = program_window(session, program)
    window.find()
    other = display.Display(session.env["DISPLAY"])
    other.create_resource_object("window", window.window.id).destroy()
    other.sync()
    other.close()
    code = ended_within(window.process, 5, "the window destroyed from outside")
    if code != 0:
        raise Failure(f"the window destroyed from outside: exit code {code}, not 0")


def limited_descriptors(soft, hard):
    def limit():
        resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
        os.setsid()
    return limit


def few_descriptors(session, program, plain):
    lowest = 8 if linked(program, "libasan", "libubsan") else 5
    for limit in range(lowest, 17):
        try:
            run = subprocess.run([program], env=session.env, capture_output=True, text=True, timeout=10,
                                 preexec_fn=limited_descriptors(limit, limit))
        except subprocess.TimeoutExpired:
            raise Failure(f"ulimit -n {limit}: still running after 10 s")
        output = (run.stdout + run.stderr).strip()
        if run.returncode != 1:
            raise Failure(f"ulimit -n {limit}: exit code {run.returncode}, not 1: {output}")
        if not (output.startswith("Application Error: EOutOfResources: Too few file descriptors: ")
                and output.endswith(" (ulimit -n).") and "\n" not in output):
            raise Failure(f"ulimit -n {limit}: not the one line on descriptors: {output}")


def low_soft_descriptor_limit(session, program, plain):
    window = program_window(session, program, preexec_fn=limited_descriptors(16, 4096), start_new_session=False)
    window.find()
    window.painted()
    for _ in range(3):
        window.keys("Return", "Down")
        time.sleep(0.3)
    if window.process.poll() is not None:
        raise Failure(f"under a soft limit of 16 the program ended after Return, with {window.process.returncode}")
    code = window.close()
    if code != 0:
        raise Failure(f"under a soft limit of 16: exit code {code}, not 0")


class SilentPeer:
    """A unix socket at PATH that takes every connection and never says a word."""

    def __init__(self, path):
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(64)
        self.path, self.held = path, []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            try:
                self.held.append(self.listener.accept()[0])
            except OSError:
                return

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.listener.close()
        for client in self.held:
            client.close()
        if os.path.exists(self.path):
            os.unlink(self.path)


def silent_bus(variable):
    def case(session, program, plain):
        with SilentPeer(os.path.join(session.work, "silent-bus")) as peer:
            address = "unix:path=" + peer.path
            window = program_window(session, program, extra_env={variable: address})
            opens_and_closes(window, seconds=5)
            expect_one_warning(window, f"bus at {address} does not answer; the program starts without it")
    return case


def silent_x_server(session, program, plain):
    number = 99
    while os.path.exists(f"/tmp/.X11-unix/X{number}"):
        number += 1
    with SilentPeer(f"/tmp/.X11-unix/X{number}"):
        try:
            run = subprocess.run([program], env=dict(session.env, DISPLAY=f":{number}"), capture_output=True,
                                 text=True, timeout=45)
        except subprocess.TimeoutExpired:
            raise Failure("a silent X server: still running after 45 s")
    output = (run.stdout + run.stderr).strip()
    expected = f"Application Error: EDisplayError: No display answered within 30 s: DISPLAY=:{number}."
    if run.returncode != 1 or output != expected:
        raise Failure(f"a silent X server: exit code {run.returncode} and {output!r}, not 1 and the one line")


def memory_runs_out(session, program, plain):
    window = program_window(session, program)
    window.find()
    window.painted()
    window.keys("Return")
    time.sleep(1)  # the painting threads are made as the message loop starts
    pid = window.process.pid
    with open(f"/proc/{pid}/status") as status:
        used = next(int(line.split()[1]) for line in status if line.startswith("VmSize:"))
    limit = (used + 4096) * 1024
    resource.prlimit(pid, resource.RLIMIT_AS, (limit, limit))
    time.sleep(31)
    # The threads of Qt's painting are still there after the pool's idle time: a freed thread's
    # stack that the C library keeps for the next thread could hide the freeze below. Where Qt
    # paints on the main thread alone (QT_NO_GUI_THREADPOOL, from Qt 6.8 on: the build sets
    # PAINTS_WITHOUT_A_POOL for this case), there is no such thread.
    pooled = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                pooled += comm.read().strip() == "Thread (pooled)"
        except OSError:
            pass
    if os.environ.get("PAINTS_WITHOUT_A_POOL"):
        if pooled != 0:
            raise Failure(f"{pooled} pooled threads, where Qt paints without its pool")
    elif pooled < 1:
        raise Failure("no painting thread left after 31 s idle")
    window.window.configure(width=900, height=700)
    window.keys("End")
    time.sleep(1)
    code = window.close()
    if code != 0:
        raise Failure(f"exit code {code}, not 0 (frozen in a paint?)")


def both(session, program, plain, case, **start):
    """The same fault on the program and on the stock window, one after the other."""
    for command, log, title in ((program, "program", "Form1"), (plain, "plain", "Plain")):
        case(Window(session, [command], log, title, **start))


def broken_stderr(session, program, plain):
    read_end, write_end = os.pipe()
    os.close(read_end)
    # An impossible font resolution: the program says in a line that it is ignored.
    window = Window(session, [program], "program", "Form1", extra_env={"QT_FONT_DPI": "1000"}, stderr=write_end)
    os.close(write_end)
    opens_and_closes(window)


def stopped_start(session, program, plain):
    def case(window):
        time.sleep(0.025)
        window.process.send_signal(signal.SIGSTOP)
        time.sleep(6)
        window.process.send_signal(signal.SIGCONT)
        opens_and_closes(window)
    for _ in range(3):
        both(session, program, plain, case)


def grabbed_server(session, program, plain):
    for command, log, title in ((program, "program", "Form1"), (plain, "plain", "Plain")):
        # Started the moment the grab is in place, so that its connection waits behind it.
        grabber = display.Display(session.env["DISPLAY"])
        grabber.grab_server()
        grabber.sync()
        window = Window(session, [command], log, title)
        try:
            time.sleep(10)
        finally:
            grabber.ungrab_server()
            grabber.close()
        opens_and_closes(window)


def expect_one_warning(window, about):
    warnings = [line for line in window.lines() if line.startswith(WARNING)]
    if len(warnings) != 1 or about not in warnings[0]:
        raise Failure(f"{window.log}: not one warning about {about}: {warnings}")


def frozen_accessibility_bus(session, program, plain):
    bus = AccessibilityBus(session)
    bus.freeze()
    try:
        # Found through the root window, where the launcher puts it on X11.
        window = Window(session, [program], "program-root-window", "Form1")
        opens_and_closes(window, seconds=5)
        expect_one_warning(window, "the accessibility bus at " + bus.address)
        # Found through the session bus alone.
        session.root.delete_property(session.atom("AT_SPI_BUS"))
        session.display.sync()
        window = Window(session, [program], "program-session-bus", "Form1")
        opens_and_closes(window, seconds=5)
        expect_one_warning(window, "the accessibility bus at " + bus.address)
    finally:
        bus.thaw()


def listening(session, name):
    """A unix socket listening at NAME in the scratch folder, and its path."""
    path = os.path.join(session.work, name)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(16)
    return listener, path


def stalling_accessibility_bus(session, program, plain):
    listener, path = listening(session, "stalling-bus")
    held = []

    def serve():
        # Authenticates every client and then says nothing more.
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            held.append(client)
            client.recv(256)
            client.sendall(b"OK 0123456789abcdef0123456789abcdef\r\n")

    threading.Thread(target=serve, daemon=True).start()
    try:
        window = Window(session, [program], "program", "Form1", extra_env={"AT_SPI_BUS_ADDRESS": "unix:path=" + path})
        opens_and_closes(window, seconds=5)
        expect_one_warning(window, "the accessibility bus at unix:path=" + path)
    finally:
        listener.close()
        for client in held:
            client.close()


def silent_session_manager(session, program, plain):
    listener, path = listening(session, "silent-session-manager")
    manager = "unix/host:" + path
    try:
        window = Window(session, [program], "program", "Form1", extra_env={"SESSION_MANAGER": manager})
        try:
            window.find(5)
        except Failure:
            # A window system that waits for the session manager: one line that names it, and exit
            # code 1, once the start's limit has passed.
            try:
                code = window.process.wait(45)
            except subprocess.TimeoutExpired:
                raise Failure("no window, and still running after 45 s")
            expected = ("Application Error: EDisplayError: The window system did not start within 30 s: the display "
                        f"answered, the session manager (SESSION_MANAGER={manager}) did not.")
            if code != 1 or window.lines()[-1:] != [expected]:
                raise Failure(f"exit code {code} and {window.lines()[-3:]}, not 1 and the line naming the session manager")
            return
        window.painted()
        code = window.close()
        if code != 0:
            raise Failure(f"exit code {code}, not 0")
    finally:
        listener.close()


def endless_authority_file(session, program, plain):
    # The X11 library reads the authority file to its end before the display can answer.
    process = session.start([program], "program", extra_env={"XAUTHORITY": "/dev/zero"})
    try:
        code = process.wait(45)
    except subprocess.TimeoutExpired:
        raise Failure("still running after 45 s")
    with open(os.path.join(session.work, "program.log"), errors="replace") as text:
        lines = text.read().splitlines()
    expected = (f"Application Error: EDisplayError: No display answered within 30 s: DISPLAY={session.env['DISPLAY']}, "
                "XAUTHORITY=/dev/zero is no file of authority.")
    if code != 1 or lines[-1:] != [expected]:
        raise Failure(f"exit code {code} and {lines[-3:]}, not 1 and the line naming the authority file")


def address_space_limit(session, program, plain):
    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (250000 * 1024, 250000 * 1024))
        os.setsid()

    for _ in range(5):
        both(session, program, plain, opens_and_closes, preexec_fn=limited, start_new_session=False)


def uncached_fonts(session, program, plain):
    fonts = os.path.join(session.work, "fonts")
    os.makedirs(fonts)
    source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    for number in range(3000):
        os.symlink(source, os.path.join(fonts, f"font-{number:04}.ttf"))
    config = os.path.join(session.work, "fonts.conf")
    with open(config, "w") as text:
        # The fonts of the system and the many, and a cache folder that cannot be made.
        text.write(f"""<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>{fonts}</dir>
  <cachedir>/proc/no-cache-here</cachedir>
</fontconfig>
""")
    scans = {}
    for command, log, title in ((program, "program", "Form1"), (plain, "plain", "Plain")):
        window = Window(session, [command], log, title, seconds=60, extra_env={"FONTCONFIG_FILE": config})
        opens_and_closes(window, seconds=60)
        # Fontconfig says once a scan that it has no cache to write.
        scans[log] = sum("No writable cache directories" in line for line in window.lines())
    if scans["plain"] == 0:
        raise Failure("the stock window's fontconfig said nothing of its cache: the fixture does not hold")
    if scans["program"] > scans["plain"]:
        raise Failure(f"fontconfig scanned the fonts {scans['program']} times for the program, "
                      f"{scans['plain']} for the stock window")


CASES = {
    "window-destroyed": window_destroyed,
    "few-descriptors": few_descriptors,
    "low-soft-descriptor-limit": low_soft_descriptor_limit,
    "silent-session-bus": silent_bus("DBUS_SESSION_BUS_ADDRESS"),
    "silent-accessibility-bus": silent_bus("AT_SPI_BUS_ADDRESS"),
    "silent-x-server": silent_x_server,
    "memory-runs-out": memory_runs_out,
    "broken-stderr": broken_stderr,
    "stopped-start": stopped_start,
    "grabbed-server": grabbed_server,
    "frozen-accessibility-bus": frozen_accessibility_bus,
    "stalling-accessibility-bus": stalling_accessibility_bus,
    "silent-session-manager": silent_session_manager,
    "endless-authority-file": endless_authority_file,
    "address-space-limit": address_space_limit,
    "uncached-fonts": uncached_fonts,
}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in CASES:
        print(__doc__, file=sys.stderr)
        return 2
    case, program, plain = sys.argv[1:]
    return run_in_session(case, "1280x1024x24", lambda session: CASES[case](session, program, plain))


if __name__ == "__main__":
    sys.exit(main())
