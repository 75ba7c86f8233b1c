"""Programs started for a test, each in a process group of its own, with its output in a log of the
test's scratch folder, and ended with everything they started."""

import os
import signal
import subprocess

# The sanitizers' settings of the test run reach the programs, which then fail as they should on
# what the sanitizers find.
SANITIZER_SETTINGS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")


def private_environment(folder, **extra):
    """The environment of a program of the test's own: a HOME, XDG folders and a runtime folder
    under FOLDER, so that nothing it starts writes into the user's home."""
    env = {
        "PATH": "/usr/bin:/bin",
        "HOME": os.path.join(folder, "home"),
        "XDG_RUNTIME_DIR": os.path.join(folder, "runtime"),
        "XDG_CONFIG_HOME": os.path.join(folder, "home", ".config"),
        "XDG_CACHE_HOME": os.path.join(folder, "home", ".cache"),
        "XDG_DATA_HOME": os.path.join(folder, "home", ".local", "share"),
        "XDG_STATE_HOME": os.path.join(folder, "home", ".local", "state"),
        "LANG": "C.UTF-8",
    }
    env.update((name, os.environ[name]) for name in SANITIZER_SETTINGS if name in os.environ)
    os.makedirs(env["HOME"], exist_ok=True)
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    env.update(extra)
    return env


class Processes:
    """The processes that one session started; close() ends them, the last started first."""

    def __init__(self, folder, env):
        self.folder, self.env, self.started = folder, env, []

    def start(self, command, log, extra_env=None, pass_fds=(), env=None, **popen):
        """Starts COMMAND, its output in LOG.log of the folder, in a process group of its own, in the
        session's environment with EXTRA_ENV (or in ENV)."""
        env = env or dict(self.env, **(extra_env or {}))
        with open(os.path.join(self.folder, log + ".log"), "ab") as output:
            options = dict(stdin=subprocess.DEVNULL, stdout=output, stderr=output, start_new_session=True)
            options.update(popen)
            process = subprocess.Popen(command, env=env, pass_fds=pass_fds, **options)
        self.started.append(process)
        return process

    def close(self):
        end_processes(self.started)


def end_processes(processes):
    """Ends each process that still runs, the last started first, with its process group: woken if
    stopped, asked to end, and killed when it has not within 5 s."""
    for process in reversed(processes):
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


def log_tails(folder, lines=30):
    """The last LINES of every log under FOLDER, each under its name, as one text."""
    parts = []
    for root, _, names in sorted(os.walk(folder)):
        for name in sorted(names):
            if name.endswith(".log"):
                path = os.path.join(root, name)
                with open(path, errors="replace") as text:
                    tail = text.readlines()[-lines:]
                parts.append(f"--- {os.path.relpath(path, folder)}\n" + "".join(tail))
    return "\n".join(parts)


def linked_with(program, *libraries):
    """Whether PROGRAM is linked with one of LIBRARIES (the sanitizers' run-times)."""
    linked = subprocess.run(["ldd", program], capture_output=True, text=True).stdout
    return any(library in linked for library in libraries)
