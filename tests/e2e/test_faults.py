"""Faults of the program's surroundings, each tried on the real program and, where the comparison is
the point, on the same window in plain Qt (plain_window) beside it. Each starts Xvfb with openbox and
a session bus of its own, brings its fault about, and holds the program to a painted window that a
close through the window manager ends with exit code 0, or, where the fault leaves no window to
open, to one clear line and exit code 1. Every wait has a bound; the waits of a fixed length are the
faults' own (a process stopped for 6 s, a server grabbed for 10 s, Qt's painting pool idle for 30 s)."""

import os
import resource
import signal
import subprocess
import time

import pytest

from harness.buses import (AccessibilityBus, AccessibilityService, Peer, answers_another_call, answers_half,
                           authenticates_then_stalls, dribbles, never_reads, sends_garbage)
from harness.waits import Failure, ended_within, wait_until
from harness.x11 import Window

from Xlib import display

WARNING = "brightcolours: warning: "
PANEL = (256 + 8, 216 + 8)


def opens_and_closes(window, seconds=None):
    window.find(seconds)
    window.painted()
    code = window.close()
    assert code == 0, f"{window.log}: exit code {code}, not 0"


def program_window(session, program, log="program", **start):
    return Window(session, [program], log, "Form1", **start)


def both(session, built, case, **start):
    """The same fault on the program and on the stock window, one after the other."""
    for command, log, title in ((built.program, "program", "Form1"), (built.plain, "plain", "Plain")):
        case(Window(session, [command], log, title, **start))


def expect_one_warning(window, about):
    warnings = [line for line in window.lines() if line.startswith(WARNING)]
    assert len(warnings) == 1 and about in warnings[0], f"{window.log}: not one warning about {about}: {warnings}"


def limited_descriptors(soft, hard):
    return lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))


def window_destroyed(session, built):
    """The window destroyed by another client of the display, as xdotool's windowclose or a session
    manager does it: exit code 0, as after a close."""
    window = program_window(session, built.program)
    window.find()
    other = display.Display(session.env["DISPLAY"])
    other.create_resource_object("window", window.window.id).destroy()
    other.sync()
    other.close()
    assert ended_within(window.process, 5, "the window destroyed from outside") == 0


TOO_FEW_DESCRIPTORS = "Application Error: EOutOfResources: Too few file descriptors: a limit of {} (ulimit -n) " \
    "leaves the window system too few."
TOO_LITTLE_MEMORY = "Application Error: EOutOfResources: Too little memory: a limit of {} kB of address space " \
    "(ulimit -v) leaves the window system too little."
TOO_FEW_THREADS = "Application Error: EOutOfResources: Too few threads: a limit of {} processes (ulimit -u) " \
    "leaves the window system too few."


def under_a_limit(session, command, title, log, error, **start):
    """What COMMAND does under a limit: "works" when its window paints and a close ends it with 0,
    "one line" when it ends at once with exit code 1 and the one line ERROR (after fontconfig's and
    Qt's own words on the descriptors they could not have, if any), else what it did. It is killed at the end, so that the next finds no window of
    its."""
    window = Window(session, command, log, title, **start)
    try:
        return what_it_did(window, error)
    finally:
        if window.process.poll() is None:
            window.process.kill()
        window.process.wait()


def what_it_did(window, error):
    try:
        window.find(10)
    except Failure:
        if window.process.poll() is None:
            return "no window within 10 s"
        lines, code = window.lines(), window.process.returncode
        # Fontconfig, which cannot open its configuration either, and Qt's plugin loader, which
        # cannot open a plugin, say so first, in their own words, as in a stock window.
        if code == 1 and lines[-1:] == [error] and all(line.startswith("Fontconfig error: ") or
                                                       line.endswith("Too many open files") for line in lines[:-1]):
            return "one line"
        return f"exit code {code} without a window, last words {lines[-1:]}"
    try:
        window.painted()
        code = window.close(5)
    except Failure as failure:
        return str(failure)
    return "works" if code == 0 else f"exit code {code} after the close"


def beside_the_stock_window(session, built, limits, run):
    """RUN(session, command, title, limit) for the program and the stock window under each limit:
    the program works wherever the stock window does, and where it does not work it ends at once
    with its one line and exit code 1, never an abort or a freeze. Under the sanitizers, whose
    run-time holds descriptors and threads of its own, no comparison."""
    outcomes = {limit: (run(session, built.program, "Form1", limit), run(session, built.plain, "Plain", limit))
                for limit in limits}
    table = "\n".join(f"{limit}: the program {ours}; the stock window {stock}" for limit, (ours, stock) in outcomes.items())
    assert all(ours in ("works", "one line") for ours, _ in outcomes.values()), table
    if not SANITIZED:
        assert all(ours == "works" for ours, stock in outcomes.values() if stock == "works"), table


def under_descriptor_limit(session, command, title, limit):
    return under_a_limit(session, [command], title, f"{title}-{limit}", TOO_FEW_DESCRIPTORS.format(limit),
                         preexec_fn=limited_descriptors(limit, limit), extra_env={"FONTCONFIG_FILE": own_font_cache(session)})


def descriptor_limits(session, built):
    """ulimit -n from 4 to 80, soft and hard, beside the stock window (which aborts in GLib at 5 and
    6 and freezes at 7 and 8); under the sanitizers from 12."""
    beside_the_stock_window(session, built, [*range(12 if SANITIZED else 4, 25), *range(28, 81, 4)], under_descriptor_limit)


def under_process_limit(session, command, title, limit):
    # The limit set inside a user namespace of its own, mapped to the same user, where it counts the
    # processes and threads of the namespace alone: outside, it would count every process of the
    # user who runs the tests.
    return under_a_limit(session, ["unshare", "--map-current-user", "prlimit", f"--nproc={limit}", "--", command], title,
                         f"{title}-{limit}", TOO_FEW_THREADS.format(limit))


def process_limits(session, built):
    """ulimit -u (the processes and threads allowed) from 1 to 12 and 16 to 32 by four, beside the
    stock window (which waits for ever without a window at 1 and 2)."""
    if os.geteuid() == 0:
        pytest.skip("the limit of processes binds none of root's")
    if subprocess.run(["unshare", "--map-current-user", "true"], capture_output=True).returncode != 0:
        pytest.skip("this system makes no user namespace for an ordinary user")
    beside_the_stock_window(session, built, [*range(1, 13), *range(16, 33, 4)], under_process_limit)


def own_font_cache(session):
    """A configuration of the fonts that writes its caches in the session's folder: fontconfig that
    cannot open a font file for want of descriptors writes an empty cache of the folder, and where
    the tests run as root, that would be the system's, for every program after them."""
    path = os.path.join(session.folder, "fonts.conf")
    if not os.path.exists(path):
        with open(path, "w") as configuration:
            configuration.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
                                f'<fontconfig><cachedir>{session.folder}/fontconfig</cachedir>'
                                '<include>/etc/fonts/fonts.conf</include></fontconfig>\n')
    return path


def low_soft_descriptor_limit(session, built):
    """A soft limit of 16 under a hard one of 4096, which the program raises: the window works
    through Return and Down."""
    window = program_window(session, built.program, preexec_fn=limited_descriptors(16, 4096))
    window.find()
    window.painted()
    # The list filled, its first, second and third entries selected, the list filled again between.
    for keys, colour in ((("Return", "Tab", "Down"), (0, 0, 192)), (("Down",), (0, 0, 224)),
                         (("shift+Tab", "Return", "Tab", "Down"), (0, 32, 192))):
        window.keys(*keys)
        wait_until(lambda: window.pixel(*PANEL) == colour, 10, lambda: f"the panel is {window.pixel(*PANEL)}, not {colour}")
    assert window.close() == 0


def silent_bus(variable):
    def case(session, built):
        with Peer(os.path.join(session.folder, "silent-bus")) as peer:
            window = program_window(session, built.program, extra_env={variable: peer.address})
            opens_and_closes(window, seconds=5)
            expect_one_warning(window, f"bus at {peer.address} does not answer; the program starts without it")
    case.__doc__ = f"""{variable} names a socket that takes the connection and never answers: the window
    within 5 s without the bus, and one warning."""
    return case


FAULTY_PEERS = {
    "garbage": sends_garbage,
    "another-answer": answers_another_call,
    "half-an-answer": answers_half,
    "dribbling": dribbles,
    "never-reading": never_reads,
}


def faulty_bus(variable, manner):
    def case(session, built):
        with Peer(os.path.join(session.folder, "faulty-bus"), FAULTY_PEERS[manner]) as peer:
            window = program_window(session, built.program, extra_env={variable: peer.address})
            opens_and_closes(window, seconds=2)
            expect_one_warning(window, f"bus at {peer.address} does not answer; the program starts without it")
    case.__doc__ = f"""{variable} names a peer that takes the connection and then answers {manner}: the window
    within 2 s without the bus, and one warning."""
    return case


def dribbling_accessibility_bus_of_the_session(session, built):
    """The session bus hands out an accessibility bus that dribbles an endless line, accessibility
    switched on: the window within 2 s without it, and one warning."""
    with Peer(os.path.join(session.folder, "dribbling-bus"), dribbles) as peer:
        AccessibilityService(session, peer.address)
        window = program_window(session, built.program)
        opens_and_closes(window, seconds=2)
        expect_one_warning(window, "the accessibility bus at " + peer.address)


def silent_x_server(session, built):
    """DISPLAY names a socket that takes the connection and never answers: one line and exit code 1
    after 30 s."""
    number = 99
    while os.path.exists(f"/tmp/.X11-unix/X{number}"):
        number += 1
    with Peer(f"/tmp/.X11-unix/X{number}"):
        try:
            run = subprocess.run([built.program], env=dict(session.env, DISPLAY=f":{number}"), capture_output=True,
                                 text=True, timeout=45)
        except subprocess.TimeoutExpired:
            raise Failure("a silent X server: still running after 45 s")
    assert run.returncode == 1
    assert (run.stdout + run.stderr).strip() == \
        f"Application Error: EDisplayError: No display answered within 30 s: DISPLAY=:{number}."


def memory_runs_out(session, built):
    """Once the window is up, the address space limited to a little above what it uses; after Qt's
    painting pool's idle time (30 s) a large repaint and a close."""
    window = program_window(session, built.program)
    window.find()
    window.painted()
    window.keys("Return", "Tab", "Down")
    wait_until(lambda: window.pixel(*PANEL) == (0, 0, 192), 10, "the list did not fill")
    pid = window.process.pid
    with open(f"/proc/{pid}/status") as status:
        used = next(int(line.split()[1]) for line in status if line.startswith("VmSize:"))
    limit = (used + 4096) * 1024
    resource.prlimit(pid, resource.RLIMIT_AS, (limit, limit))
    time.sleep(31)
    # The threads of Qt's painting are still there after the pool's idle time: a freed thread's
    # stack that the C library keeps for the next thread could hide the freeze below. Where Qt
    # paints on the main thread alone (QT_NO_GUI_THREADPOOL, from Qt 6.8 on: the build sets
    # PAINTS_WITHOUT_A_POOL), there is no such thread.
    pooled = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/comm") as comm:
                pooled += comm.read().strip() == "Thread (pooled)"
        except OSError:
            pass
    if os.environ.get("PAINTS_WITHOUT_A_POOL"):
        assert pooled == 0, "no pooled threads, where Qt paints without its pool"
    else:
        assert pooled >= 1, "a painting thread left after 30 s idle"
    window.window.configure(width=900, height=700)
    window.keys("End")
    wait_until(lambda: window.client_area()[2:] == (900, 700) and window.pixel(850, 650) == window.pixel(5, 5), 10,
               "the window was not painted at its new size")
    assert window.close() == 0, "a close ends it (not frozen in a paint)"


def broken_stderr(session, built):
    """Standard error a pipe whose reader has gone, with a warning of the program's own."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    # An impossible font resolution: the program says in a line that it is ignored.
    window = Window(session, [built.program], "program", "Form1", extra_env={"QT_FONT_DPI": "1000"}, stderr=write_end)
    os.close(write_end)
    opens_and_closes(window)


def stopped_start(session, built):
    """Stopped (SIGSTOP) 25 ms after its start for 6 s, then continued; three times each."""
    def case(window):
        time.sleep(0.025)
        window.process.send_signal(signal.SIGSTOP)
        time.sleep(6)
        window.process.send_signal(signal.SIGCONT)
        opens_and_closes(window)
    for _ in range(3):
        both(session, built, case)


def grabbed_server(session, built):
    """The X server grabbed by another client for 10 s as the program starts."""
    for command, log, title in ((built.program, "program", "Form1"), (built.plain, "plain", "Plain")):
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


def frozen_accessibility_bus(session, built):
    """The desktop's accessibility bus (at-spi-bus-launcher, switched on) frozen, found through the
    root window and through the session bus: the window within 5 s, with one warning."""
    bus = AccessibilityBus(session)
    bus.freeze()
    try:
        # Found through the root window, where the launcher puts it on X11.
        window = Window(session, [built.program], "program-root-window", "Form1")
        opens_and_closes(window, seconds=5)
        expect_one_warning(window, "the accessibility bus at " + bus.address)
        # Found through the session bus alone.
        session.root.delete_property(session.atom("AT_SPI_BUS"))
        session.display.sync()
        window = Window(session, [built.program], "program-session-bus", "Form1")
        opens_and_closes(window, seconds=5)
        expect_one_warning(window, "the accessibility bus at " + bus.address)
    finally:
        bus.thaw()


def stalling_accessibility_bus(session, built):
    """An accessibility bus that authenticates the program and then never answers (a stock window
    aborts after 25 s): the window within 5 s, with one warning."""
    with Peer(os.path.join(session.folder, "stalling-bus"), authenticates_then_stalls) as peer:
        window = Window(session, [built.program], "program", "Form1", extra_env={"AT_SPI_BUS_ADDRESS": peer.address})
        opens_and_closes(window, seconds=5)
        expect_one_warning(window, "the accessibility bus at " + peer.address)


def silent_session_manager(session, built):
    """SESSION_MANAGER names a socket that takes the connection and says nothing: the window, or,
    where the window system waits for the session manager, one line that names it and exit code 1
    within 45 s (a stock window waits for ever)."""
    with Peer(os.path.join(session.folder, "silent-session-manager")) as peer:
        manager = "unix/host:" + peer.path
        window = Window(session, [built.program], "program", "Form1", extra_env={"SESSION_MANAGER": manager})
        try:
            window.find(5)
        except Failure:
            code = ended_within(window.process, 45, "no window, and")
            expected = ("Application Error: EDisplayError: The window system did not start within 30 s: the display "
                        f"answered, the session manager (SESSION_MANAGER={manager}) did not.")
            assert code == 1 and window.lines()[-1:] == [expected], f"exit code {code} and {window.lines()[-3:]}"
            return
        window.painted()
        assert window.close() == 0


def endless_authority_file(session, built):
    """XAUTHORITY=/dev/zero, which the X11 library reads for ever: one line that names it and exit
    code 1 within 45 s (a stock window waits for ever)."""
    window = Window(session, [built.program], "program", "Form1", extra_env={"XAUTHORITY": "/dev/zero"})
    code = ended_within(window.process, 45, "the program")
    expected = (f"Application Error: EDisplayError: No display answered within 30 s: DISPLAY={session.env['DISPLAY']}, "
                "XAUTHORITY=/dev/zero is no file of authority.")
    assert code == 1 and window.lines()[-1:] == [expected], f"exit code {code} and {window.lines()[-3:]}"


def under_address_space_limit(session, command, title, megabytes):
    def limited():
        resource.setrlimit(resource.RLIMIT_AS, (megabytes << 20, megabytes << 20))
        os.setsid()

    window = Window(session, [command], f"{title}-{megabytes}", title, preexec_fn=limited, start_new_session=False)
    try:
        return what_it_did(window, TOO_LITTLE_MEMORY.format(megabytes << 10))
    finally:
        if window.process.poll() is None:
            window.process.kill()
        window.process.wait()


def address_space_limit(session, built):
    """ulimit -v from 120 to 250 MB by 10, beside the stock window, which works from about 110: the
    program works wherever the stock window does (a helper thread's stack and arena once took what
    the window system needed, now and then, at any of them)."""
    beside_the_stock_window(session, built, range(120, 251, 10), under_address_space_limit)


def uncached_fonts(session, built):
    """Thousands of fonts with no cache that can be written: fontconfig scans them as often as for
    the stock window."""
    fonts = os.path.join(session.folder, "fonts")
    os.makedirs(fonts)
    source = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    for number in range(3000):
        os.symlink(source, os.path.join(fonts, f"font-{number:04}.ttf"))
    config = os.path.join(session.folder, "fonts.conf")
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
    for command, log, title in ((built.program, "program", "Form1"), (built.plain, "plain", "Plain")):
        window = Window(session, [command], log, title, seconds=60, extra_env={"FONTCONFIG_FILE": config})
        opens_and_closes(window, seconds=60)
        # Fontconfig says once a scan that it has no cache to write.
        scans[log] = sum("No writable cache directories" in line for line in window.lines())
    assert scans["plain"] > 0, "the stock window's fontconfig says it has no cache: the fixture holds"
    assert scans["program"] <= scans["plain"], f"fontconfig's scans: {scans}"


SANITIZED = os.environ.get("BRIGHTCOLOURS_SANITIZED") == "1"
# The address sanitizer's own allocator needs address space that the limits take away.
NOT_SANITIZED = pytest.mark.skipif(SANITIZED, reason="the sanitizers need the address space that the fault takes")
QT_VERSION = tuple(int(part) for part in os.environ.get("BRIGHTCOLOURS_QT_VERSION", "0").split(".")[:2])
# A known fault, not yet mended: on Qt 6.11 the window is, now and then, never painted under one of
# the limits where the stock window works (230 MB, once in two runs).
UNMENDED_ON_QT_6_11 = pytest.mark.xfail(QT_VERSION >= (6, 11), strict=False,
                                        reason="now and then never painted under a limit where the stock window works")

FAULTS = {
    "window-destroyed": window_destroyed,
    "descriptor-limits": descriptor_limits,
    "process-limits": process_limits,
    "low-soft-descriptor-limit": low_soft_descriptor_limit,
    "silent-session-bus": silent_bus("DBUS_SESSION_BUS_ADDRESS"),
    "silent-accessibility-bus": silent_bus("AT_SPI_BUS_ADDRESS"),
    **{f"{manner}-session-bus": faulty_bus("DBUS_SESSION_BUS_ADDRESS", manner) for manner in FAULTY_PEERS},
    "dribbling-accessibility-bus": faulty_bus("AT_SPI_BUS_ADDRESS", "dribbling"),
    "dribbling-accessibility-bus-of-the-session": dribbling_accessibility_bus_of_the_session,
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
MARKS = {"memory-runs-out": [NOT_SANITIZED], "address-space-limit": [NOT_SANITIZED, UNMENDED_ON_QT_6_11]}


@pytest.mark.ctest("EndToEnd.Faults.{}", timeout=240)
@pytest.mark.parametrize("fault", [pytest.param(name, marks=MARKS.get(name, [])) for name in FAULTS])
def test_fault(built, openbox, fault):
    FAULTS[fault](openbox, built)
