"""What the end-to-end tests written in Python share: a failure, a bounded wait, the end of the
processes a session started, and the end of a run that shows every log of a failed one before its
scratch folder goes."""

import os
import shutil
import signal
import subprocess
import sys
import time


class Failure(Exception):
    """What a check found wrong, in words that name it."""


def wait_until(predicate, seconds, what):
    """predicate's first true result within seconds, tried every tenth of a second; else Failure(what)."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        result = predicate()
        if result:
            return result
        time.sleep(0.1)
    raise Failure(what)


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


def finish(work, failures):
    """Ends a run: on failure the last lines of each log in work and its folders and the failures on
    standard error; then work goes. Returns whether the run failed."""
    if failures:
        logs = sorted(os.path.join(folder, name) for folder, _, names in os.walk(work) for name in names
                      if name.endswith(".log"))
        for log in logs:
            with open(log, errors="replace") as text:
                print(f"--- {os.path.relpath(log, work)}", file=sys.stderr)
                sys.stderr.writelines(text.readlines()[-30:])
        print("FAILED:\n  " + "\n  ".join(failures), file=sys.stderr)
    shutil.rmtree(work, ignore_errors=True)
    return bool(failures)
