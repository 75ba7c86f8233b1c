"""An X server (Xvfb) with a session bus and a window manager, all of a test's own: a HOME, XDG
folders and a runtime folder under the test's scratch folder, so that nothing it starts writes
into the user's home."""

import os
import signal
import subprocess
import time

from EndToEnd import Failure, wait_until
from Xlib import Xatom, display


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
        os.makedirs(self.env["HOME"])
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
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

    def close(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGCONT)
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()
        try:
            os.kill(self.bus_pid, signal.SIGTERM)
        except (AttributeError, ProcessLookupError):
            pass
