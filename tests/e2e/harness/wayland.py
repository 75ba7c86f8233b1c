"""Wayland compositors of a test's own, drawn in memory: a headless sway, with one output, every
window floating and the test's own pointer and keyboard (WaylandInput), and a headless weston,
which leaves the decorations to its clients."""

import json
import os
import pwd
import select
import subprocess

from .processes import Processes, private_environment
from .waits import Failure, wait_until

AS_NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def runtime_for_nobody(folder, runtime, *readable):
    """Sway and weston refuse to run as root: as root they run as nobody, who then owns their
    runtime folder and may pass through FOLDER's parents and read READABLE."""
    if os.getuid() != 0:
        return []
    for path in (os.path.dirname(folder), folder):
        os.chmod(path, 0o711)
    for path in readable:
        os.chmod(path, 0o644)
    nobody = pwd.getpwnam("nobody")
    os.chown(runtime, nobody.pw_uid, nobody.pw_gid)
    return AS_NOBODY


class Sway:
    """Sway in FOLDER with one output of WIDTH by HEIGHT device pixels at SCALE, a runtime folder of
    its own and no X11 beside it; its clients have another."""

    def __init__(self, folder, width=1280, height=1024, scale=None):
        self.folder = folder
        compositor = os.path.join(folder, "compositor")  # sway's runtime folder
        os.makedirs(compositor, mode=0o700)
        self.env = private_environment(folder, LC_ALL="C.UTF-8")
        self.processes = Processes(folder, self.env)
        config = os.path.join(folder, "sway.conf")
        with open(config, "w") as text:
            text.write(f"output HEADLESS-1 resolution {width}x{height}" + (f" scale {scale}" if scale else "") +
                       '\nxwayland disable\nfor_window [app_id=".*"] floating enable\n')
        as_user = runtime_for_nobody(folder, compositor, config)
        try:
            self.start(as_user + ["sway", "-c", config], "sway",
                       {"XDG_RUNTIME_DIR": compositor, "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
                        "WLR_LIBINPUT_NO_DEVICES": "1"})
            socket = wait_until(lambda: next((name for name in os.listdir(compositor)
                                              if name.startswith("wayland-") and not name.endswith(".lock")), None),
                                30, "sway did not start")
            ipc = wait_until(lambda: next((name for name in os.listdir(compositor) if name.startswith("sway-ipc.")), None),
                             30, "sway has no IPC socket")
            # The clients reach sway's sockets by their paths.
            self.env.update(WAYLAND_DISPLAY=os.path.join(compositor, socket), SWAYSOCK=os.path.join(compositor, ipc))
            wait_until(lambda: self.message("-t", "get_outputs").returncode == 0, 30, "sway does not answer")
        except BaseException:
            self.close()  # sway goes again when it did not start
            raise

    def start(self, command, log, extra_env=None, **options):
        return self.processes.start(command, log, extra_env, **options)

    def message(self, *arguments):
        return subprocess.run(["swaymsg", *arguments], env=self.env, capture_output=True, text=True)

    def window(self, app_id):
        """The client area of the window whose app id is APP_ID, as sway has placed it inside its
        border: ((x, y), (width, height), title), in logical pixels; None while there is none."""
        pending = [json.loads(self.message("-t", "get_tree").stdout or "{}")]
        while pending:
            node = pending.pop()
            if node.get("app_id") == app_id:
                outer, inner = node["rect"], node["window_rect"]
                return (outer["x"] + inner["x"], outer["y"] + inner["y"]), (inner["width"], inner["height"]), \
                    node.get("name") or ""
            pending.extend(node.get("nodes", []) + node.get("floating_nodes", []))
        return None

    def screen(self):
        """The output's device pixels as (width, height, R, G, B bytes)."""
        ppm = os.path.join(self.folder, "screen.ppm")
        subprocess.run(["grim", "-t", "ppm", ppm], env=self.env, check=True)
        with open(ppm, "rb") as image:
            header = []
            while len(header) < 4:  # P6, width, height, the largest value
                line = image.readline()
                if not line.startswith(b"#"):
                    header.extend(line.split())
            return int(header[1]), int(header[2]), image.read()

    def pixel(self, x, y):
        """The output's device pixel x, y, as (R, G, B)."""
        width, _, data = self.screen()
        at = 3 * (y * width + x)
        return data[at], data[at + 1], data[at + 2]

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        self.processes.close()


class Input:
    """The test's pointer and keyboard (INPUT_PROGRAM, WaylandInput) on SWAY, kept for the whole run:
    each act returns once the compositor has had it."""

    def __init__(self, sway, input_program):
        self.process = sway.start([input_program], "input", stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def act(self, command):
        self.process.stdin.write(f"{command}\n".encode())
        self.process.stdin.flush()
        answered, _, _ = select.select([self.process.stdout], [], [], 10)
        if not answered or self.process.stdout.readline().strip() != b"ok":
            raise Failure(f"the input device did not do: {command}")

    def key(self, name):
        self.act(f"key {name}")

    def move(self, x, y, width, height):
        """The pointer to x, y of an output of WIDTH by HEIGHT."""
        self.act(f"move {x} {y} {width} {height}")

    def click(self):
        self.act("click")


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


class Weston:
    """A headless weston (pixman, no panel, a plain background of BACKGROUND) in FOLDER, 1280 by
    1024, which leaves the decorations to its clients."""

    BACKGROUND = "srgb(32,64,96)"

    def __init__(self, folder):
        self.folder = folder
        runtime = os.path.join(folder, "compositor")
        os.makedirs(runtime, mode=0o700)
        config = os.path.join(folder, "weston.ini")
        with open(config, "w") as ini:
            ini.write(WESTON_INI)
        self.env = private_environment(folder)
        self.processes = Processes(folder, self.env)
        as_user = runtime_for_nobody(folder, runtime, config)
        try:
            self.processes.start(as_user + ["env", "-i", "PATH=/usr/bin:/bin", "HOME=" + runtime, "XDG_RUNTIME_DIR=" + runtime,
                                            "weston", "--backend=headless-backend.so", "--width=1280", "--height=1024",
                                            "--use-pixman", "--debug", "--socket=wayland-test", "--config=" + config],
                                 "weston")
            self.env["WAYLAND_DISPLAY"] = os.path.join(runtime, "wayland-test")
            wait_until(lambda: os.path.exists(self.env["WAYLAND_DISPLAY"]), 30, "weston did not start")
            # The shell draws its background a moment after the socket is there.
            wait_until(lambda: self.drawn_area() == "1280x1024+0+0 background", 30, "weston drew no background")
        except BaseException:
            self.close()
            raise

    def drawn_area(self):
        """WIDTHxHEIGHT+X+Y of what is not the background on the screen now, or of the whole
        screen followed by ' background' when there is nothing else; None without a screenshot."""
        for old in os.listdir(self.folder):
            if old.startswith("wayland-screenshot"):
                os.remove(os.path.join(self.folder, old))
        subprocess.run(["weston-screenshooter"], cwd=self.folder, env=self.env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        shots = [name for name in os.listdir(self.folder) if name.startswith("wayland-screenshot")]
        if not shots:
            return None
        shot = os.path.join(self.folder, shots[0])
        only_background = subprocess.run(
            ["convert", shot, "-fill", "black", "+opaque", self.BACKGROUND, "-fill", "white", "-opaque", self.BACKGROUND,
             "-format", "%[fx:minima]", "info:-"], capture_output=True, text=True).stdout.strip()
        if only_background == "1":
            return "1280x1024+0+0 background"
        return subprocess.run(["convert", shot, "-fill", "black", "-fuzz", "0%", "+opaque", self.BACKGROUND, "-trim",
                               "-format", "%wx%h%O", "info:-"], capture_output=True, text=True).stdout.strip()

    def close(self):
        self.processes.close()
