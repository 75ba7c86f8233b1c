"""The window's size on a Wayland compositor that leaves the decorations to the client.

Starts a headless weston (pixman, no panel, a plain background) with a runtime folder of its own,
starts PROGRAM on Qt's Wayland platform, and measures the window on weston's screenshots: the
part of the screen that is not the background, Qt's own title bar and border included. Where Qt
draws the decorations the whole window has the stored outer size, 696 by 480. With --plain PLAIN
the stock Qt window of the same layout is measured the same way, for comparison: its client area
is 696 by 480 and its decorations come on top.

Usage: ClientDecorations.py [--plain PLAIN] [--starts N] PROGRAM
"""

import argparse
import os
import pwd
import signal
import subprocess
import sys
import tempfile

# The shared helpers are imported from the source tree, which a test leaves as it found it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from EndToEnd import Failure, finish, wait_until  # noqa: E402

BACKGROUND = "srgb(32,64,96)"
WESTON_INI = """\
[core]
idle-time=0
[shell]
background-color=0xff204060
panel-position=none
locking=false
animation=none
startup-animation=none
"""




class Compositor:
    """A headless weston of the test's own. weston refuses to run as root: as root it runs as
    nobody, in a runtime folder of its own."""

    def __init__(self, work):
        self.work = work
        self.runtime = os.path.join(work, "compositor")
        os.makedirs(self.runtime)
        config = os.path.join(work, "weston.ini")
        with open(config, "w") as ini:
            ini.write(WESTON_INI)
        as_user = []
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chmod(work, 0o711)
            os.chmod(config, 0o644)
            os.chown(self.runtime, nobody.pw_uid, nobody.pw_gid)
            as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
        os.chmod(self.runtime, 0o700)
        with open(os.path.join(work, "weston.log"), "wb") as log:
            self.process = subprocess.Popen(
                as_user + ["env", "-i", "PATH=/usr/bin:/bin", "HOME=" + self.runtime, "XDG_RUNTIME_DIR=" + self.runtime,
                           "weston", "--backend=headless-backend.so", "--width=1280", "--height=1024",
                           "--use-pixman", "--debug", "--socket=wayland-test", "--config=" + config],
                stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        self.socket = os.path.join(self.runtime, "wayland-test")
        wait_until(lambda: os.path.exists(self.socket), 30, "weston did not start")
        self.client_runtime = os.path.join(work, "runtime")
        os.makedirs(self.client_runtime, mode=0o700)
        self.env = {"PATH": "/usr/bin:/bin", "HOME": os.path.join(work, "home"), "XDG_RUNTIME_DIR": self.client_runtime,
                    "WAYLAND_DISPLAY": self.socket, "LANG": "C.UTF-8"}
        os.makedirs(self.env["HOME"])
        # The shell draws its background a moment after the socket is there.
        wait_until(lambda: self.drawn_area() == "1280x1024+0+0 background", 30, "weston drew no background")

    def drawn_area(self):
        """WIDTHxHEIGHT+X+Y of what is not the background on the screen now, or of the whole
        screen followed by ' background' when there is nothing else."""
        for old in os.listdir(self.work):
            if old.startswith("wayland-screenshot"):
                os.remove(os.path.join(self.work, old))
        subprocess.run(["weston-screenshooter"], cwd=self.work, env=self.env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        shots = [name for name in os.listdir(self.work) if name.startswith("wayland-screenshot")]
        if not shots:
            return None
        shot = os.path.join(self.work, shots[0])
        only_background = subprocess.run(
            ["convert", shot, "-fill", "black", "+opaque", BACKGROUND, "-fill", "white", "-opaque", BACKGROUND, "-format",
             "%[fx:minima]", "info:-"], capture_output=True, text=True).stdout.strip()
        if only_background == "1":
            return "1280x1024+0+0 background"
        trimmed = subprocess.run(["convert", shot, "-fill", "black", "-fuzz", "0%", "+opaque", BACKGROUND, "-trim",
                                  "-format", "%wx%h%O", "info:-"], capture_output=True, text=True).stdout.strip()
        return trimmed

    def close(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()


def measure(compositor, command, log):
    """The size of the window that command shows, once it stays the same on two screenshots."""
    with open(os.path.join(compositor.work, log + ".log"), "ab") as output:
        process = subprocess.Popen([command], env=dict(compositor.env, QT_QPA_PLATFORM="wayland"),
                                   stdin=subprocess.DEVNULL, stdout=output, stderr=output, start_new_session=True)
    try:
        previous = None

        def settled():
            nonlocal previous
            if process.poll() is not None:
                raise Failure(f"{log} ended with exit code {process.returncode}")
            area = compositor.drawn_area()
            if area is None or area.endswith("background"):
                previous = None
                return None
            same = area == previous
            previous = area
            return area if same else None

        area = wait_until(settled, 30, f"{log} showed no window")
        return area.split("+")[0]
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGTERM)
            process.wait(10)
        # The next window starts on an empty screen.
        wait_until(lambda: compositor.drawn_area() == "1280x1024+0+0 background", 30, "the window did not go")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--plain")
    parser.add_argument("--starts", type=int, default=3)
    parser.add_argument("program")
    arguments = parser.parse_args()
    work = tempfile.mkdtemp(prefix="client-decorations-")
    failures = []
    compositor = None
    try:
        compositor = Compositor(work)
        for number in range(1, arguments.starts + 1):
            size = measure(compositor, arguments.program, "program")
            print(f"weston program start {number}: the whole window, Qt's decorations included, is {size}", flush=True)
            if size != "696x480":
                failures.append(f"start {number}: the whole window is {size}, not 696x480")
            if arguments.plain:
                print(f"weston plain   start {number}: the whole window, Qt's decorations included, is "
                      f"{measure(compositor, arguments.plain, 'plain')}", flush=True)
    except Failure as problem:
        failures.append(str(problem))
    finally:
        if compositor is not None:
            compositor.close()
    return 1 if finish(work, failures) else 0

if __name__ == "__main__":
    sys.exit(main())
