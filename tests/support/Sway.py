"""A headless sway (wlroots, drawn in memory) of a test's own, with one output and every window
floating, and the test's own pointer and keyboard (WaylandInput): what the tests on a Wayland
compositor share."""

import json
import os
import select
import subprocess

from EndToEnd import Failure, end_processes, wait_until


class Sway:
    """Starts sway in FOLDER, a new folder in the test's scratch folder, with one output of WIDTH by
    HEIGHT device pixels at SCALE, a runtime folder of its own and no X11 beside it; its clients
    have another. sway refuses to run as root, so as root it runs as nobody, which then owns its
    runtime folder. Every process started through start() is ended by close(); as a context
    manager, on leaving."""

    def __init__(self, folder, width=1280, height=1024, scale=None):
        self.folder, self.processes = folder, []
        compositor = os.path.join(folder, "compositor")  # sway's runtime folder
        runtime = os.path.join(folder, "runtime")  # its clients'
        os.makedirs(compositor, mode=0o700)
        os.makedirs(runtime, mode=0o700)
        self.env = {"PATH": "/usr/bin:/bin", "HOME": os.path.join(folder, "home"), "XDG_RUNTIME_DIR": runtime,
                    "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        os.makedirs(self.env["HOME"])
        config = os.path.join(folder, "sway.conf")
        with open(config, "w") as text:
            text.write(f"output HEADLESS-1 resolution {width}x{height}" + (f" scale {scale}" if scale else "") +
                       '\nxwayland disable\nfor_window [app_id=".*"] floating enable\n')
        as_user = []
        if os.getuid() == 0:
            for path in (os.path.dirname(folder), folder):  # the scratch folder and this one in it
                os.chmod(path, 0o711)
            os.chmod(config, 0o644)
            os.chown(compositor, 65534, -1)
            as_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]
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
        except BaseException:
            self.close()  # sway goes again when it did not start
            raise

    def start(self, command, log, extra_env=None, **options):
        """Starts COMMAND beside sway, its standard error (and output, unless OPTIONS take it) in
        LOG.log of the folder."""
        with open(os.path.join(self.folder, log + ".log"), "ab") as output:
            options.setdefault("stdout", output)
            process = subprocess.Popen(command, env=dict(self.env, **(extra_env or {})), stderr=output,
                                       start_new_session=True, **options)
        self.processes.append(process)
        return process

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
        end_processes(self.processes)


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
